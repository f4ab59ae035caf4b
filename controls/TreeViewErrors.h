#pragma once

#include "common/Error.h"

// Failures of the tree view's node list ("Invalid index", wrong levels in the text form).
class ETreeViewError : public common::Error {
public:
    using common::Error::Error;
};

// A text that should have been a whole number ("'x' is not a valid integer value").
class EConvertError : public common::Error {
public:
    using common::Error::Error;
};

// A file that cannot be opened or created, or a stream that refuses to be written.
class EStreamError : public common::Error {
public:
    using common::Error::Error;
};
