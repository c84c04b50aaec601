#pragma once
// pindle::CLifeToken: a member that tells code which called out of its object (a signal, a
// slot) whether the object still exists. Take a watch before the call; the watch reads
// false once the owning object has been destroyed. Main thread only.
//
//   const std::shared_ptr<const bool> alive = life.Watch();
//   clicked.Emit(id);
//   if (!*alive)
//       return;  // a slot deleted this object

#include <memory>

namespace pindle {

class CLifeToken
{
public:
    CLifeToken() : alive(std::make_shared<bool>(true)) {}
    ~CLifeToken() { *alive = false; }
    CLifeToken(const CLifeToken&) = delete;
    CLifeToken& operator=(const CLifeToken&) = delete;

    std::shared_ptr<const bool> Watch() const { return alive; }

private:
    std::shared_ptr<bool> alive;
};

}  // namespace pindle
