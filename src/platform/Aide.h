#pragma once

// The help viewer: opens the program's help at a context number.
class IAide {
public:
    virtual ~IAide() = default;
    virtual bool ouvrir(int contexte) = 0;
    // Closes the help windows the program opened (nothing to do when the desktop owns them).
    virtual void fermerTout() = 0;
};
