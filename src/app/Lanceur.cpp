#include "app/Lanceur.h"

#include "app/Main.h"
#include "app/ServiceMessagesQt.h"
#include "app/Start.h"
#include "app/WrkGraphics.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Diagnostic.h"
#include "core/Erreur.h"
#include "core/Globales.h"
#include "core/Messages.h"

#include <QApplication>

#include <cstdio>

namespace {
const QString kSansSurveillance = QStringLiteral("--unattended");
const QString kDiagnostic = QStringLiteral("--diagnose");

void ecrireSortie(const QString& ligne) {
    std::fputs((ligne + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

// Program load; a failure is reported and ends the run.
bool creerObjetsProcessus() {
    try {
        Globales::creer();
        return true;
    } catch (const EErreur& e) {
        ErreurApp(nullptr, e.message(), QStringLiteral("TavAdmin.Chargement"));
        return false;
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

bool DemandeDiagnostic(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).compare(kDiagnostic, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int ExecuterDiagnostic() {
    DefinirServiceMessages(nullptr);
    int code = 1;
    try {
        Globales::creer();
        // As the main window does: the parameter messages name the program.
        AppNames().Programme = QStringLiteral("TavAdmin");
        TCCnxParam& params = Connexion->Params();
        params.Charger(false);
        bool complet = false;
        for (const QString& ligne : RapportStation(params, complet))
            ecrireSortie(ligne);
        bool connecte = false;
        if (complet)
            for (const QString& ligne : RapportBase(*Connexion, connecte))
                ecrireSortie(ligne);
        code = complet && connecte ? 0 : 1;
    } catch (const EErreur& e) {
        std::fputs((e.message() + QLatin1Char('\n')).toUtf8().constData(), stderr);
        code = 1;
    }
    std::fflush(stdout);
    Globales::liberer();
    return code;
}

int ExecuterProgramme(bool sansSurveillance) {
    TServiceMessagesQt serviceQt;
    if (!sansSurveillance)
        DefinirServiceMessages(&serviceQt);
    if (!creerObjetsProcessus()) {
        DefinirServiceMessages(nullptr);
        return 1;
    }
    int code = 0;
    {
        TfMain fenetre;
        TfWrkGraphics graphiques;
        TfStart start;
        fenetre.show();
        code = QApplication::exec();
    }
    DefinirServiceMessages(nullptr);
    return code;
}
