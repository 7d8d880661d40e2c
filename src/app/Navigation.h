#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TContexte;
class TfOptGenericForm;

// Creates the page of a navigation button, owned by the main window.
using TFabriquePage = std::function<TfOptGenericForm*(TContexte& contexte, QWidget* proprietaire)>;

// One button of the navigation bar and the settings page it opens.
struct TEntreeNavigation {
    int pageBarre;
    int bouton;             // index in its bar page, from 0
    QString libelle;        // caption of the button
    QString nomObjet;       // objectName of the button
    QString classe;         // page class
    QString titrePage;      // caption of the page, unless the page gives itself another one
    QString icone;          // the button's picture (a resource of the program)
    int aide;               // help context of the page (its Tag)
    TFabriquePage fabrique; // empty while the page is not written
};

// The page class T, created with the program context.
template <class T> TFabriquePage Page() {
    return [](TContexte& contexte, QWidget* proprietaire) -> TfOptGenericForm* {
        return new T(contexte, proprietaire);
    };
}

// The four bar pages and their buttons, in bar order, with the page each one opens.
const QList<TEntreeNavigation>& TableNavigation();
// The buttons' pictures, in bar order.
QStringList IconesNavigation();
const TEntreeNavigation* EntreeNavigation(const QList<TEntreeNavigation>& table, int pageBarre,
                                          int bouton);
