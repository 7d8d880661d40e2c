// tavadmin-bench: the program's database work measured on a generated practice, each figure
// beside its baseline (the same work written directly with QSqlQuery), both sides alternated in
// one run; the start to the login dialog on the demo practice beside a minimal Qt program; then
// the opening time of every page of the navigation table.
//
// The practices are made by scripts/bench.sh (tavadmin-setup --patients, --villes,
// --utilisateurs, --antecedents); BasesMesure.h says where each one is looked for. Google
// Benchmark options apply, for instance --benchmark_filter=mariadb.

#include "BasesMesure.h"
#include "MessagesMesure.h"
#include "MesuresAntecedents.h"
#include "MesuresDemarrage.h"
#include "MesuresDonnees.h"
#include "MesuresFusionHistorique.h"
#include "MesuresHistorique.h"
#include "MesuresPages.h"
#include "MesuresParametres.h"
#include "MesuresTypesConsultation.h"
#include "MesuresVilles.h"
#include "Rapport.h"

#include "core/Application.h"
#include "core/Erreur.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <iostream>

namespace {
int lignesParUnite() {
    const int n = qEnvironmentVariableIntValue("TAVADMIN_BENCH_LIGNES");
    return n > 0 ? n : 10000;
}
} // namespace

int main(int argc, char** argv) {
    // As in the program: the offscreen platform's notices about each window shown stay out of
    // the report.
    MessagesQt::installerFiltre(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // The pages are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TServiceMessagesMesure messages;
    try {
        BasesMesure::PreparerEnvironnement();
    } catch (const EErreur& e) {
        std::cerr << e.message().toStdString() << std::endl;
        return 1;
    }
    const int n = lignesParUnite();
    const QList<TBaseMesure> bases = BasesMesure::Disponibles();
    QMap<QString, qint64> patients;
    for (const TBaseMesure& b : bases) {
        try {
            patients.insert(b.id, MesuresDonnees::Examiner(b));
            MesuresDonnees::Enregistrer(b, n);
        } catch (const EErreur& e) {
            std::cerr << "Base de mesure inutilisable : " << e.message().toStdString()
                      << "\nCréez-la avec ./scripts/bench.sh." << std::endl;
            return 1;
        }
    }
    const TDemoMesure demo = BasesMesure::Demo();
    qint64 utilisateursDemo = 0;
    try {
        if (MesuresDemarrage::Enregistrer(demo))
            utilisateursDemo = MesuresDonnees::CompterUtilisateurs(demo.baseMesure());
        else
            std::cerr << "Cabinet de démonstration absent de " << demo.dossier.toStdString()
                      << " : le démarrage n'est pas mesuré (./scripts/bench.sh le prépare)."
                      << std::endl;
    } catch (const EErreur& e) {
        std::cerr << "Cabinet de démonstration inutilisable : " << e.message().toStdString()
                  << std::endl;
        return 1;
    }
    MesuresPages::Enregistrer(bases.first());
    for (const TBaseMesure& b : bases)
        MesuresPages::EnregistrerAdministration(b);
    for (const TBaseMesure& b : bases)
        MesuresVilles::Enregistrer(b);
    for (const TBaseMesure& b : bases)
        MesuresTypesConsultation::Enregistrer(b);
    for (const TBaseMesure& b : bases)
        MesuresAntecedents::Enregistrer(b);
    for (const TBaseMesure& b : bases)
        MesuresAntecedents::EnregistrerPage(b);
    for (const TBaseMesure& b : bases)
        MesuresHistorique::Enregistrer(b);
    for (const TBaseMesure& b : bases)
        MesuresFusionHistorique::Enregistrer(b);
    for (const TBaseMesure& b : bases)
        MesuresParametres::Enregistrer(b);
    TRapport rapport(bases, patients, n);
    if (demo.present())
        rapport.DefinirDemo(demo.baseMesure(), utilisateursDemo);
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();
    return rapport.ToutReussi() ? 0 : 1;
}
