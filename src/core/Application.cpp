#include "core/Application.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
QStringList& args() {
    static QStringList a;
    return a;
}
bool& arret() {
    static bool a = false;
    return a;
}
} // namespace

QStringList LigneCommande::arguments() { return args(); }
void LigneCommande::definir(const QStringList& arguments) { args() = arguments; }
QString LigneCommande::texteMinuscule() { return args().join(QLatin1Char(' ')).toLower(); }

void Application::demanderArret() {
    arret() = true;
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
bool Application::arretDemande() { return arret(); }
void Application::reinitialiserArret() { arret() = false; }
