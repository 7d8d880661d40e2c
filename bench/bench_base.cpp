// tavadmin-bench: the program's database work measured on a generated practice, beside the same
// statements run by the server's own client (isql-fb, mariadb).
//
// The practices are made by scripts/bench.sh (tavadmin-setup --patients 100000); BasesMesure.h
// says where each one is looked for. Google Benchmark options apply, for instance
// --benchmark_filter=mariadb.

#include "BasesMesure.h"
#include "ClientSql.h"
#include "Rapport.h"

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "core/Globales.h"
#include "settings/COption.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <iostream>

namespace {

// Rows written by the measures carry this code_medecin, which no user has, so that they never
// mix with the practice's options and are easy to remove.
constexpr int kCodeMesure = -7;
constexpr int kConnexionsParClient = 20;

int lignesParUnite() {
    const int n = qEnvironmentVariableIntValue("TAVADMIN_BENCH_LIGNES");
    return n > 0 ? n : 10000;
}

const QString kSelectOptions = QStringLiteral(
    "SELECT * FROM OPT_PARAM_MEDECIN WHERE code_medecin = -1 ORDER BY code_param_medecin");
const QString kSelectGroupe =
    QStringLiteral("SELECT min( code_groupe ) as valeur FROM GLB_GROUPE WHERE est_medecin = -1");

// What the checks before the measures learnt of a base.
struct TInfosBase {
    qint64 patients = 0;
    // The practice names its default group: the options load needs no second statement.
    bool groupeReferant = false;
};

double secondesDepuis(const QElapsedTimer& chrono) {
    return chrono.nsecsElapsed() / 1e9;
}

void echec(benchmark::State& state, const QString& message) {
    state.SkipWithError(message.toUtf8().constData());
}

// --- The rows of the measures -----------------------------------------------------------------

QString mnemonique(int i) {
    return QStringLiteral("MESURE_%1").arg(i, 5, 10, QLatin1Char('0'));
}

QString texte(int i, int tour) {
    return tour == 0 ? QStringLiteral("Réglage de mesure n° %1").arg(i)
                     : QStringLiteral("Réglage modifié au tour %1, n° %2").arg(tour).arg(i);
}

void supprimerLignes(TCConnexion& cnx) {
    cnx.Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN WHERE code_medecin = :code"), true,
                {{QStringLiteral("code"), kCodeMesure}});
}

QList<int> clesLignes(TCConnexion& cnx) {
    QList<int> cles;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(QStringLiteral("SELECT code_param_medecin FROM OPT_PARAM_MEDECIN "
                                          "WHERE code_medecin = :code ORDER BY code_param_medecin"),
                           rs, 0, {{QStringLiteral("code"), kCodeMesure}}))
        return cles;
    for (; !rs->Eof(); rs->Next())
        cles.append(rs->AsInteger(QStringLiteral("code_param_medecin")));
    return cles;
}

// Checks that a unit really wrote what it was asked to: n rows of the measures, whose
// valeur_num add up to that of tour (0: inserted, then one per round of updates), and whose
// text, read back by the program, is the one sent, accents included.
void verifierLignes(TCConnexion& cnx, int n, int tour) {
    std::unique_ptr<TCRecordSet> rs;
    cnx.OpenRecordSet(QStringLiteral("SELECT COUNT(*) as n, SUM(valeur_num) as somme FROM "
                                     "OPT_PARAM_MEDECIN WHERE code_medecin = :code"),
                      rs, 0, {{QStringLiteral("code"), kCodeMesure}});
    const qint64 somme = qint64(n) * (n - 1) / 2 + qint64(n) * tour;
    if (!rs || rs->Valeur(QStringLiteral("n")).toLongLong() != n ||
        rs->Valeur(QStringLiteral("somme")).toLongLong() != somme)
        throw EErreur(QStringLiteral("Les lignes écrites ne sont pas celles attendues."));
    QString lu;
    cnx.lookupString(
        QStringLiteral("valeur_chaine"), QStringLiteral("OPT_PARAM_MEDECIN"),
        QStringLiteral("code_medecin = :code AND mnemonique = :mnemonique"), lu,
        {{QStringLiteral("code"), kCodeMesure}, {QStringLiteral("mnemonique"), mnemonique(n - 1)}});
    if (lu != texte(n - 1, tour))
        throw EErreur(QStringLiteral("Texte relu différent de celui écrit : ") + lu);
}

// First of n keys drawn at once from the Firebird generator; 0 on MariaDB (AUTO_INCREMENT).
int blocDeCles(TCConnexion& cnx, int n) {
    if (cnx.famille() != TCConnexion::Famille::Firebird)
        return 0;
    return cnx.GenerateurGet(QStringLiteral("GOPT_PARAM_MEDECIN"), n) - n + 1;
}

// Writes n rows the fastest way the connection allows (one prepared statement), for the
// measures that need them in place. Returns their keys.
QList<int> preparerLignes(TCConnexion& cnx, int n) {
    const int premiere = blocDeCles(cnx, n);
    const int ticket = cnx.StartTransaction();
    QSqlQuery q(cnx.base());
    q.prepare(QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN( code_param_medecin, mnemonique, "
                             "code_medecin, valeur_num, valeur_chaine ) VALUES ( ?, ?, ?, ?, ? )"));
    for (int i = 0; i < n; ++i) {
        q.addBindValue(premiere > 0 ? QVariant(premiere + i)
                                    : QVariant(QMetaType::fromType<int>()));
        q.addBindValue(mnemonique(i));
        q.addBindValue(kCodeMesure);
        q.addBindValue(i);
        q.addBindValue(texte(i, 0));
        if (!q.exec()) {
            cnx.Rollback(ticket);
            throw EErreur(QStringLiteral("Préparation des lignes impossible : ") +
                          q.lastError().text());
        }
    }
    cnx.Commit(ticket);
    return clesLignes(cnx);
}

// --- Scripts of the client --------------------------------------------------------------------

QString scriptInsertions(const TClientSql& client, int premiereCle, int n) {
    QString s = client.entete() + client.debutUnite();
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN( code_param_medecin, mnemonique, "
                            "code_medecin, valeur_num, valeur_chaine ) VALUES ( ") +
             (premiereCle > 0 ? QString::number(premiereCle + i) : QStringLiteral("NULL")) +
             QStringLiteral(", ") + client.litteral(mnemonique(i)) + QStringLiteral(", ") +
             QString::number(kCodeMesure) + QStringLiteral(", ") + QString::number(i) +
             QStringLiteral(", ") + client.litteral(texte(i, 0)) + QStringLiteral(" );\n");
    return s + client.finUnite();
}

QString scriptMisesAJour(const TClientSql& client, const QList<int>& cles, int tour) {
    QString s = client.entete() + client.debutUnite();
    for (int i = 0; i < cles.size(); ++i)
        s += QStringLiteral("UPDATE OPT_PARAM_MEDECIN SET valeur_num = ") +
             QString::number(i + tour) + QStringLiteral(", valeur_chaine = ") +
             client.litteral(texte(i, tour)) + QStringLiteral(" WHERE code_param_medecin = ") +
             QString::number(cles[i]) + QStringLiteral(";\n");
    return s + client.finUnite();
}

QString scriptOptions(const TClientSql& client, const TInfosBase& infos) {
    QString s = client.debutUnite() + kSelectOptions + QStringLiteral(";\n");
    if (!infos.groupeReferant)
        s += kSelectGroupe + QStringLiteral(";\n");
    return s + client.finUnite();
}

QString scriptConnexions(const TClientSql& client, const TInfosBase& infos, int n) {
    QString s = client.entete() + scriptOptions(client, infos);
    for (int i = 1; i < n; ++i)
        s += client.reconnexion() + scriptOptions(client, infos);
    return s;
}

// --- Measures of the program ------------------------------------------------------------------

// Parametrer, Connecter and the practice-wide options, then the disconnection that the client's
// figure includes too. The connection object itself (which reads the station's registry mode)
// is made before the clock starts.
void connexionTavAdmin(benchmark::State& state, const TBaseMesure& base) {
    for (auto _ : state) {
        TCConnexion cnx;
        base.parametrer(cnx);
        TCGlobaleOption options;
        QElapsedTimer chrono;
        chrono.start();
        cnx.Parametrer();
        const bool connectee = cnx.Connecter(false);
        Connexion = &cnx;
        const bool chargees = connectee && options.Charger();
        Connexion = nullptr;
        cnx.Deconnecter();
        state.SetIterationTime(secondesDepuis(chrono));
        if (!connectee || !chargees) {
            echec(state, connectee ? QStringLiteral("Chargement des options globales impossible.")
                                   : cnx.DernierMessageServeur());
            break;
        }
    }
}

void insererTavAdmin(TCConnexion& cnx, TCTOpt_Param_Medecin& table, int n) {
    const int ticket = cnx.StartTransaction(QStringLiteral("Mesure des insertions"));
    try {
        for (int i = 0; i < n; ++i) {
            table.NewRecord();
            table.FieldByName(QStringLiteral("mnemonique")).SetAsString(mnemonique(i));
            table.FieldByName(QStringLiteral("code_medecin")).SetAsInteger(kCodeMesure);
            table.FieldByName(QStringLiteral("valeur_num")).SetAsInteger(i);
            table.FieldByName(QStringLiteral("valeur_chaine")).SetAsString(texte(i, 0));
            if (!table.Insert(true))
                throw EErreur(QStringLiteral("Insertion refusée (ligne ") + QString::number(i) +
                              QStringLiteral(")."));
        }
    } catch (...) {
        cnx.Rollback(ticket);
        throw;
    }
    cnx.Commit(ticket);
}

void mettreAJourTavAdmin(TCConnexion& cnx, TCTOpt_Param_Medecin& table, const QList<int>& cles,
                         int tour) {
    const int ticket = cnx.StartTransaction(QStringLiteral("Mesure des mises à jour"));
    try {
        for (int i = 0; i < cles.size(); ++i) {
            table.ResetValues(false);
            table.Cle().SetAsInteger(cles[i]);
            table.FieldByName(QStringLiteral("valeur_num")).SetAsInteger(i + tour);
            table.FieldByName(QStringLiteral("valeur_chaine")).SetAsString(texte(i, tour));
            if (!table.Update(QStringLiteral("valeur_num, valeur_chaine"), true))
                throw EErreur(QStringLiteral("Mise à jour refusée (clé ") +
                              QString::number(cles[i]) + QStringLiteral(")."));
        }
    } catch (...) {
        cnx.Rollback(ticket);
        throw;
    }
    cnx.Commit(ticket);
}

void insertionsTavAdmin(benchmark::State& state, const TBaseMesure& base, int n) {
    try {
        auto cnx = base.connecter();
        TCTOpt_Param_Medecin table(*cnx);
        supprimerLignes(*cnx);
        for (auto _ : state) {
            QElapsedTimer chrono;
            chrono.start();
            insererTavAdmin(*cnx, table, n);
            state.SetIterationTime(secondesDepuis(chrono));
            verifierLignes(*cnx, n, 0);
            supprimerLignes(*cnx);
        }
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

void misesAJourTavAdmin(benchmark::State& state, const TBaseMesure& base, int n) {
    try {
        auto cnx = base.connecter();
        TCTOpt_Param_Medecin table(*cnx);
        supprimerLignes(*cnx);
        const QList<int> cles = preparerLignes(*cnx, n);
        int tour = 0;
        for (auto _ : state) {
            QElapsedTimer chrono;
            chrono.start();
            mettreAJourTavAdmin(*cnx, table, cles, ++tour);
            state.SetIterationTime(secondesDepuis(chrono));
        }
        verifierLignes(*cnx, n, tour);
        supprimerLignes(*cnx);
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

// --- Measures of the client -------------------------------------------------------------------
// The embedded engine opens its file for one process at a time: every connection of this
// process to the base is closed before the client runs.

void connexionClient(benchmark::State& state, const TBaseMesure& base, const TInfosBase& infos,
                     int connexions) {
    try {
        const TClientSql client(base);
        const QString script = scriptConnexions(client, infos, connexions);
        for (auto _ : state)
            state.SetIterationTime(client.executer(script) / connexions);
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

void insertionsClient(benchmark::State& state, const TBaseMesure& base, int n) {
    try {
        const TClientSql client(base);
        const double fixe = client.coutFixe();
        for (auto _ : state) {
            int premiere = 0;
            {
                auto cnx = base.connecter();
                premiere = blocDeCles(*cnx, n);
            }
            const double s = client.executer(scriptInsertions(client, premiere, n));
            state.SetIterationTime(std::max(s - fixe, 1e-6));
            auto cnx = base.connecter();
            verifierLignes(*cnx, n, 0);
            supprimerLignes(*cnx);
        }
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

void misesAJourClient(benchmark::State& state, const TBaseMesure& base, int n) {
    try {
        const TClientSql client(base);
        QList<int> cles;
        {
            auto cnx = base.connecter();
            supprimerLignes(*cnx);
            cles = preparerLignes(*cnx, n);
        }
        const double fixe = client.coutFixe();
        int tour = 0;
        for (auto _ : state) {
            const double s = client.executer(scriptMisesAJour(client, cles, ++tour));
            state.SetIterationTime(std::max(s - fixe, 1e-6));
        }
        auto cnx = base.connecter();
        verifierLignes(*cnx, n, tour);
        supprimerLignes(*cnx);
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

// --- Set-up -----------------------------------------------------------------------------------

qint64 compter(TCConnexion& cnx, const QString& sql) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(sql, rs))
        return 0;
    return rs->Valeur(QStringLiteral("n")).toLongLong();
}

// Checks that the base answers and holds a practice; removes rows left by an interrupted run.
TInfosBase examiner(const TBaseMesure& base) {
    auto cnx = base.connecter();
    TInfosBase infos;
    infos.patients = compter(*cnx, QStringLiteral("SELECT COUNT(*) as n FROM GLB_PATIENT"));
    infos.groupeReferant =
        compter(*cnx, QStringLiteral("SELECT COUNT(*) as n FROM OPT_PARAM_MEDECIN WHERE "
                                     "code_medecin = -1 AND UPPER(mnemonique) = 'GROUPEREFERANT' "
                                     "AND valeur_num > 0")) > 0;
    supprimerLignes(*cnx);
    return infos;
}

benchmark::internal::Benchmark*
enregistrer(const QString& nom, std::function<void(benchmark::State&)> mesure, int iterations) {
    return benchmark::RegisterBenchmark(nom.toStdString().c_str(),
                                        [mesure](benchmark::State& s) { mesure(s); })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

void enregistrerBase(const TBaseMesure& b, const TInfosBase& infos, int n) {
    using namespace Mesure;
    enregistrer(
        Nom(OuvertureConnexion, b, TavAdmin), [b](auto& s) { connexionTavAdmin(s, b); }, 50);
    enregistrer(
        Nom(OuvertureConnexion, b, Client),
        [b, infos](auto& s) { connexionClient(s, b, infos, kConnexionsParClient); }, 5);
    enregistrer(
        Nom(OuvertureConnexion, b, ClientRelance),
        [b, infos](auto& s) { connexionClient(s, b, infos, 1); }, 20);
    enregistrer(
        Nom(Insertions, b, TavAdmin), [b, n](auto& s) { insertionsTavAdmin(s, b, n); }, 3);
    enregistrer(
        Nom(Insertions, b, Client), [b, n](auto& s) { insertionsClient(s, b, n); }, 3);
    enregistrer(
        Nom(MisesAJour, b, TavAdmin), [b, n](auto& s) { misesAJourTavAdmin(s, b, n); }, 3);
    enregistrer(
        Nom(MisesAJour, b, Client), [b, n](auto& s) { misesAJourClient(s, b, n); }, 3);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    QCoreApplication app(argc, argv);
    BasesMesure::PreparerEnvironnement();
    const int n = lignesParUnite();
    const QList<TBaseMesure> bases = BasesMesure::Disponibles();
    QMap<QString, qint64> patients;
    for (const TBaseMesure& b : bases) {
        try {
            const TInfosBase infos = examiner(b);
            patients.insert(b.id, infos.patients);
            enregistrerBase(b, infos, n);
        } catch (const EErreur& e) {
            std::cerr << "Base de mesure inutilisable : " << e.message().toStdString()
                      << "\nCréez-la avec ./scripts/bench.sh." << std::endl;
            return 1;
        }
    }
    TRapport rapport(bases, patients, n);
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();
    return rapport.ToutReussi() ? 0 : 1;
}
