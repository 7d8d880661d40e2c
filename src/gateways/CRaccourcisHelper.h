#pragma once

#include <QString>

#include <functional>
#include <vector>

class TCRaccourciItem;
class TCRaccourcis;

// A menu item as the screens of the medical-records application show it: the face of a
// drop-down button and its entries. Kept free of widgets so that the rule can be checked alone;
// the gateways page turns it into a real menu.
struct TMenuRaccourci {
    QString caption;
    QString hint;
    int tag = 0;
    int image = -1; // index in the shared 16 by 16 image list, -1 for none
    std::function<void(int tag)> onClick;
    std::vector<TMenuRaccourci> enfants;
};

// Which shortcuts a screen offers on a workstation.
class TCRaccourcisHelper {
public:
    // Screens: 0 no screen filter, 1 login screen, 2 patient list, 3 patient record.
    enum Ecran { Tous = 0, Connexion = 1, Liste = 2, Dossier = 3 };

    // Empties target, then gives it the face of the first shortcut kept and one entry per
    // shortcut kept, in list order.
    static void RemplirMenu(const QString& computerName, const TCRaccourcis& shortcuts, int screen,
                            const std::function<void(int)>& onClick, TMenuRaccourci& target);

    // computername "*", or a list of names between commas, each name possibly a mask ("*" any
    // run of characters, "?" one character), compared in upper case.
    static bool PosteAutorise(const QString& computerName, const QString& computername);
    static bool EcranOffert(const TCRaccourciItem& item, int screen);

    // Why a name cannot be a workstation entry of a shortcut (empty when it can): the entries
    // are kept between commas.
    static QString VerifierNomOrdinateur(const QString& nom);
};
