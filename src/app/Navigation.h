#pragma once

#include <QList>
#include <QString>

#include <functional>

struct QMetaObject;
class QWidget;
class TfOptGenericForm;

// One button of the navigation bar and the settings page it opens.
struct TEntreeNavigation {
    int pageBarre;
    int bouton;        // index in its bar page, from 0
    QString libelle;   // caption of the button
    QString nomObjet;  // objectName of the button
    QString classe;    // page class
    QString titrePage; // caption the page class gives itself
    int icone;         // QStyle::StandardPixmap of the button's large icon
};

// The four bar pages and their buttons, in bar order.
const QList<TEntreeNavigation>& TableNavigation();
const TEntreeNavigation* EntreeNavigation(int pageBarre, int bouton);

// How the page of a button is created. The class tells whether the page shown already is one.
struct TFabriquePage {
    const QMetaObject* classe = nullptr;
    std::function<TfOptGenericForm*(QWidget* proprietaire)> creer;
    bool valide() const { return classe && creer; }
};

namespace Navigation {
// The creator of a button's page; not valid while its page class does not exist.
TFabriquePage fabrique(int pageBarre, int bouton);
void definirFabrique(int pageBarre, int bouton, TFabriquePage fabrique);
template <class T> void enregistrerPage(int pageBarre, int bouton) {
    definirFabrique(pageBarre, bouton,
                    {&T::staticMetaObject, [](QWidget* proprietaire) -> TfOptGenericForm* {
                         return new T(proprietaire);
                     }});
}
// Back to the program's own pages (EnregistrerPagesProgramme).
void reinitialiserFabriques();

// What the navigation needs from the login and password dialogs.
struct Crochets {
    // The supervisor password dialog: true when the password was given; texte receives what
    // was typed.
    std::function<bool(int mode, QString& texte)> demanderMotPasseSuperviseur;
    // Code of the identified user (UtilisateurCourant), 0 without one.
    std::function<int()> codeUtilisateurCourant;
    // The argument that hands the login over to the elevated instance, empty for none.
    std::function<QString()> argumentJetonRelance;
};
Crochets& crochets();
// Back to CrochetsProgramme().
void reinitialiserCrochets();
} // namespace Navigation

// The program's wiring, in NavigationProgramme.cpp: each page class registers itself there
// with Navigation::enregistrerPage<TfOpt...>(bar page, button), and the hooks get their real
// implementations.
void EnregistrerPagesProgramme();
Navigation::Crochets CrochetsProgramme();
