// A library that no test loads on purpose: a driver loads it only when a typed value has
// reached it as a setting of its own. Its loading creates the file QUILLORY_CANARY_MARK names.
#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::constructor]] void leaveMark()
{
    if (const char *path = std::getenv("QUILLORY_CANARY_MARK")) {
        if (std::FILE *file = std::fopen(path, "w"))
            std::fclose(file);
    }
}

} // namespace
