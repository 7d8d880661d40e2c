#include "app/Lanceur.h"

#include "app/ArretSignaux.h"
#include "app/Main.h"
#include "app/Navigation.h"
#include "contexte/Contexte.h"
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Diagnostic.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "platform/Processus.h"
#include "ui/CurseurEcranQt.h"
#include "ui/ServiceMessagesQt.h"
#include "ui/Start.h"
#include "ui/WrkGraphics.h"

#include <QApplication>

#include <cstdio>

namespace {
const QString kSansSurveillance = QStringLiteral("--unattended");
const QString kDiagnostic = QStringLiteral("--diagnose");
const QString kSansUtilisateur = QStringLiteral(
    "Exécution sans surveillance : personne ne peut choisir l'utilisateur dans la fenêtre "
    "d'identification. Indiquez-le avec -user=n (n : le code de l'utilisateur, supérieur à 0).");

void ecrireSortie(const QString& ligne) {
    std::fputs((ligne + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

// Program load; a failure is reported and ends the run.
std::unique_ptr<TContexte> creerContexte(std::unique_ptr<IServiceMessages> messages) {
    try {
        return std::make_unique<TContexte>(std::move(messages));
    } catch (const EErreur& e) {
        ErreurApp(nullptr, e.message(), QStringLiteral("TavAdmin.Chargement"));
        return nullptr;
    }
}
} // namespace

OptionsLancement ExtraireOptionsLancement(QStringList& arguments) {
    OptionsLancement options;
    for (auto it = arguments.begin(); it != arguments.end();) {
        if (it->compare(kSansSurveillance, Qt::CaseInsensitive) == 0)
            options.sansSurveillance = true;
        else if (it->compare(kDiagnostic, Qt::CaseInsensitive) == 0)
            options.diagnostic = true;
        else {
            ++it;
            continue;
        }
        it = arguments.erase(it);
    }
    return options;
}

void ProtegerProcessus() {
    Processus::InterdireVidagesMemoire();
}

bool DemandeDiagnostic(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).compare(kDiagnostic, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DemandeVerbeux(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]).toLower();
        if (a == QLatin1String("-v") || a == QLatin1String("-vv"))
            return true;
    }
    return false;
}

int ExecuterDiagnostic() {
    DefinirServiceMessages(nullptr);
    int code = 1;
    try {
        TContexte contexte;
        // As the main window does: the parameter messages name the program.
        AppNames().Programme = QStringLiteral("TavAdmin");
        TCCnxParam& params = contexte.Connexion().Params();
        params.Charger(false);
        bool complet = false;
        for (const QString& ligne : RapportStation(params, complet))
            ecrireSortie(ligne);
        bool connecte = false;
        if (complet)
            for (const QString& ligne : RapportBase(contexte.Connexion(), connecte))
                ecrireSortie(ligne);
        code = complet && connecte ? 0 : 1;
    } catch (const EErreur& e) {
        std::fputs((e.message() + QLatin1Char('\n')).toUtf8().constData(), stderr);
        code = 1;
    }
    std::fflush(stdout);
    return code;
}

int ExecuterProgramme(bool sansSurveillance) {
    DefinirServiceMessages(nullptr);
    // Unattended, the login window would wait for ever. A -user option that is not a number is
    // reported by the start-up as in any run.
    int utilisateur = 0;
    if (sansSurveillance && TfMain::LireCodeUtilisateur(LigneCommande::arguments(), utilisateur) &&
        utilisateur <= 0) {
        MessageApp(nullptr, kSansUtilisateur, TitreApp, MsgFlag::Ok | MsgFlag::Erreur);
        return 1;
    }
    TCurseurEcranQt curseur;
    std::unique_ptr<TContexte> contexte =
        creerContexte(sansSurveillance ? nullptr : std::make_unique<TServiceMessagesQt>());
    if (!contexte)
        return 1;
    contexte->Connexion().DefinirCurseurEcran(&curseur);
    TArretSignaux arret([&contexte](int signal) {
        Application::definirCodeSortie(128 + signal);
        // Pending work is rolled back and nothing more reaches the database.
        contexte->Connexion().Deconnecter();
        Application::demanderArret();
    });
    TfMain fenetre(*contexte);
    fenetre.crochets.apresConnexion = [&arret] { arret.Reaffirmer(); };
    TfWrkGraphics graphiques;
    graphiques.DefinirSourcesImages(IconesNavigation());
    TfStart start;
    fenetre.show();
    const int code = QApplication::exec();
    return code != 0 ? code : Application::codeSortie();
}
