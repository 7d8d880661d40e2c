#pragma once

#include <functional>
#include <memory>

// Lets an undo action registered with TCConnexion::AuRetourArriere know whether the object it
// puts back still exists: a page may free its items before the unit that saved them rolls back.
// A copy of the owner is another object, with a guard of its own.
class TGardeVie {
public:
    TGardeVie() : m_vivant(std::make_shared<bool>(true)) {}
    TGardeVie(const TGardeVie&) : TGardeVie() {}
    TGardeVie& operator=(const TGardeVie&) { return *this; }
    ~TGardeVie() { *m_vivant = false; }

    // The action, run only while the owner is alive.
    std::function<void()> proteger(std::function<void()> action) const {
        return [vivant = m_vivant, action = std::move(action)] {
            if (*vivant)
                action();
        };
    }

private:
    std::shared_ptr<bool> m_vivant;
};
