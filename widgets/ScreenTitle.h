#pragma once

class QLabel;

namespace widgets {

// A screen's title: 20-pixel text in the highlight colour.
void showScreenTitle(QLabel &title);

} // namespace widgets
