// tavadmin-bench-fichiers: the readers and writers of the station's files (.ini and .reg) on
// files of about a megabyte, such as a practice's shared taravel.ini with one section per
// workstation and user. Google Benchmark options apply (--benchmark_filter=ini).

#include "platform/FichierIni.h"
#include "platform/FichierReg.h"
#include "platform/ProfilPriveFichiers.h"
#include "platform/RegistreFichiers.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr qsizetype kTailleCible = 1 << 20;

// Sections of two keys until the text reaches the target size.
QByteArray iniVolumineux(int& sections) {
    QByteArray texte;
    sections = 0;
    while (texte.size() < kTailleCible) {
        texte += "[Poste" + QByteArray::number(sections) + "]\r\n";
        texte += "Utilisateur=" + QByteArray::number(sections % 97) + "\r\n";
        texte += "Chemin=C:\\Cabinet\\mod\xE8les\\" + QByteArray::number(sections) + "\r\n";
        ++sections;
    }
    return texte;
}

QByteArray regVolumineux(int& valeurs) {
    QByteArray texte = "Windows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel\\Postes]\r\n";
    valeurs = 0;
    while (texte.size() < kTailleCible) {
        texte += "\"Valeur" + QByteArray::number(valeurs) + "\"=\"texte " +
                 QByteArray::number(valeurs) + "\"\r\n";
        texte += "\"Compte" + QByteArray::number(valeurs) + "\"=dword:0000002a\r\n";
        valeurs += 2;
    }
    return texte;
}

bool ecrireFichier(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

// Decode, list the sections, read the last key.
void lectureIni(benchmark::State& state) {
    int n = 0;
    const QByteArray octets = iniVolumineux(n);
    for (auto _ : state) {
        const FichierIni::Contenu c = FichierIni::decoder(octets);
        const QStringList sections = FichierIni::sections(c);
        QString valeur;
        FichierIni::lire(c, sections.last(), QStringLiteral("chemin"), valeur);
        if (sections.size() != n || valeur.isEmpty())
            state.SkipWithError("lecture incorrecte");
        benchmark::DoNotOptimize(valeur);
    }
    state.counters["octets"] = double(octets.size());
    state.counters["sections"] = n;
}
BENCHMARK(lectureIni)->Unit(benchmark::kMillisecond);

// The large taravel.ini in a folder of its own, read through the platform layer; pret is false
// (the run skipped) when it could not be written.
struct TIniSurDisque {
    explicit TIniSurDisque(benchmark::State& state) : profils(dossier.path()) {
        pret = ecrireFichier(dossier.filePath(QStringLiteral("taravel.ini")), iniVolumineux(n));
        if (!pret)
            state.SkipWithError("fichier non écrit");
        dernier = QStringLiteral("Poste%1").arg(n - 1);
    }
    QTemporaryDir dossier;
    TProfilPriveFichiers profils;
    int n = 0;
    bool pret = false;
    QString dernier; // the last section
};

// Through the platform layer, from the file: one value and the list of sections.
void lectureIniFichier(benchmark::State& state) {
    TIniSurDisque ini(state);
    if (!ini.pret)
        return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ini.profils.sections(QStringLiteral("taravel.ini")));
        benchmark::DoNotOptimize(ini.profils.lire(QStringLiteral("taravel.ini"), ini.dernier,
                                                  QStringLiteral("Chemin"), {}));
    }
}
BENCHMARK(lectureIniFichier)->Unit(benchmark::kMillisecond);

// One key added to the last section and the file written back.
void ecritureIniFichier(benchmark::State& state) {
    TIniSurDisque ini(state);
    if (!ini.pret)
        return;
    int i = 0;
    for (auto _ : state)
        ini.profils.ecrire(QStringLiteral("taravel.ini"), ini.dernier,
                           QStringLiteral("Cle%1").arg(i++), QStringLiteral("valeur"));
}
BENCHMARK(ecritureIniFichier)->Unit(benchmark::kMillisecond);

void lectureReg(benchmark::State& state) {
    int n = 0;
    const QByteArray octets = regVolumineux(n);
    for (auto _ : state) {
        const FichierReg::Document d = FichierReg::analyser(octets, QStringLiteral("bench.reg"));
        if (d.sections.size() != 1 || d.sections.first().valeurs.size() != n)
            state.SkipWithError("lecture incorrecte");
        benchmark::DoNotOptimize(FichierReg::serialiser(d));
    }
    state.counters["valeurs"] = n;
}
BENCHMARK(lectureReg)->Unit(benchmark::kMillisecond);

// One value changed in a hive of a megabyte, the file written back.
void ecritureRuche(benchmark::State& state) {
    int n = 0;
    QTemporaryDir dossier;
    const QString local = dossier.filePath(QStringLiteral("machine.reg"));
    if (!ecrireFichier(local, regVolumineux(n))) {
        state.SkipWithError("fichier non écrit");
        return;
    }
    TRegistreFichiers registre(dossier.filePath(QStringLiteral("utilisateur.reg")), local);
    const QString cle = QStringLiteral("Software\\Corvenna\\Taravel\\Postes");
    int i = 0;
    for (auto _ : state) {
        registre.ecrireEntier(Ruche::Local, cle, QStringLiteral("Compte%1").arg(i % n), i);
        ++i;
    }
}
BENCHMARK(ecritureRuche)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
