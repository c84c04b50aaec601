#pragma once
// The error record of a web transfer: whether it failed, and what to tell the player. A fresh
// record has not failed and holds no message. Operations that take a pointer to one may be
// given none; nothing is recorded then.

#include <string>

namespace pindle {

struct CWebApiError
{
    bool failed = false;
    std::string message;
};

}  // namespace pindle
