#pragma once

#include "BasesMesure.h"

#include <functional>
#include <memory>

class TCConnexion;
class TContexte;

// What the history of changes costs a page's apply: "&Appliquer" on the practice's general
// preferences (one box changed, every row of the page written, in one unit) with the history
// kept, against the same apply with the history suspended.
namespace MesuresHistorique {
// The page opened on a user's session; each apply toggles a box and times "&Appliquer".
class TApplication {
public:
    explicit TApplication(TContexte& contexte);
    ~TApplication();
    double Appliquer();
    // Puts the setting back as it was, without history, and removes the history rows the
    // measure wrote.
    void Restaurer();

private:
    struct Donnees;
    std::unique_ptr<Donnees> m_donnees;
};

void Enregistrer(const TBaseMesure& base);
} // namespace MesuresHistorique
