#pragma once

#include "core/CurseurEcran.h"

// The screen cursor of the windowed program: the application's override cursor. Lire gives its
// shape, or -1 when none is set (each window shows its own).
class TCurseurEcranQt : public ICurseurEcran {
public:
    static constexpr int Aucun = -1;
    int Lire() override;
    void Definir(int curseur) override;
    void AttenteSql() override;
};
