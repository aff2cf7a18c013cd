// A flag that calls deferred to the event loop hold on to: it tells them whether the object that
// deferred them is still there.
#pragma once

#include <memory>

class AliveFlag {
public:
    // Expires when the flag's object starts going away (Expire) or is deleted.
    std::weak_ptr<bool> Token() const { return m_alive; }
    // The object is going away: every token expires now, before its members are torn down.
    void Expire() { *m_alive = false; }
    // True while the object of `token` is there and not yet going away.
    static bool Alive(const std::weak_ptr<bool>& token) {
        const std::shared_ptr<bool> alive = token.lock();
        return alive && *alive;
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
