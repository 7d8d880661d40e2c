/*
 * Gathers the shared measuring helpers and the console report. Mesure names each measure
 * "mesure/base id", reads query rows, and runs a program side and a reference side alternately,
 * storing their medians or means as counters. TRapport, as a benchmark reporter, prints the bases
 * measured, then one line per finished run, storing each result by name. Finalize then builds the
 * table for every base, the start-up and the pages, looking results up by those same names, and
 * prints the notes under it.
 */
#include "Rapport.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <QLocale>
#include <QSqlRecord>

#include <iostream>

namespace {
// Numbers are written the French way, with a comma before the decimals.
const QLocale kFrancais(QLocale::French, QLocale::France);
// Shown in the table for a figure that has no result or no reference.
const QString kAbsent = QStringLiteral("—");
const QString kEchec = QStringLiteral("échec");

QString nombre(double valeur, int decimales) {
    return kFrancais.toString(valeur, 'f', decimales);
}

// Pads to largeur, on the left for numbers so they line up on the right; longer text is not cut.
QString colonne(const QString& texte, qsizetype largeur, bool aDroite) {
    return aDroite ? texte.rightJustified(largeur) : texte.leftJustified(largeur);
}
} // namespace

// "Insertions" on base "fb" gives "Insertions/fb"; lignesBase finds results under these names.
QString Mesure::Nom(const QString& mesure, const TBaseMesure& base) {
    return mesure + QLatin1Char('/') + base.id;
}

std::vector<QVariantList> Mesure::LireLignes(QSqlQuery& requete) {
    std::vector<QVariantList> lignes;
    // The column count is read once from the record, so every row has the same length.
    const int colonnes = requete.record().count();
    while (requete.next()) {
        QVariantList ligne;
        ligne.reserve(colonnes);
        for (int i = 0; i < colonnes; ++i)
            ligne.append(requete.value(i));
        lignes.push_back(std::move(ligne));
    }
    return lignes;
}

namespace {
// Taken by value, so reordering the copy leaves the caller's vector as is.
double mediane(std::vector<double> durees) {
    if (durees.empty())
        return 0;
    // nth_element puts the upper middle value at milieu with only smaller or equal ones before it;
    // for an even size, the largest of those is the lower middle. {4, 1, 3, 2}: milieu holds 3,
    // the largest before it is 2, median 2.5.
    const auto milieu = durees.begin() + static_cast<std::ptrdiff_t>(durees.size() / 2);
    std::nth_element(durees.begin(), milieu, durees.end());
    if (durees.size() % 2 == 1)
        return *milieu;
    return (*milieu + *std::max_element(durees.begin(), milieu)) / 2;
}
} // namespace

void Mesure::Alterner(benchmark::State& state, const TCoteChronometre& tavadmin,
                      const TCoteChronometre& reference, Statistique statistique) {
    // Index 0 holds the program's times, index 1 the reference's.
    std::vector<double> durees[2];
    // The order swaps every iteration so neither side always runs first: with 5 iterations the
    // program runs first three times.
    bool programmeDabord = true;
    for (auto _ : state) {
        double t = 0, r = 0;
        if (programmeDabord) {
            t = tavadmin();
            r = reference();
        } else {
            r = reference();
            t = tavadmin();
        }
        programmeDabord = !programmeDabord;
        durees[0].push_back(t);
        durees[1].push_back(r);
        // The iteration time is both sides together; the counters below carry each side
        // separately.
        state.SetIterationTime(t + r);
    }
    if (statistique == Statistique::Mediane) {
        state.counters[TavAdmin] = benchmark::Counter(mediane(durees[0]));
        state.counters[Reference] = benchmark::Counter(mediane(durees[1]));
        return;
    }
    // Otherwise each side's total is stored with kAvgIterations, which divides it by the iteration
    // count to give the mean.
    const auto total = [](const std::vector<double>& d) {
        return std::accumulate(d.begin(), d.end(), 0.0);
    };
    state.counters[TavAdmin] =
        benchmark::Counter(total(durees[0]), benchmark::Counter::kAvgIterations);
    state.counters[Reference] =
        benchmark::Counter(total(durees[1]), benchmark::Counter::kAvgIterations);
}

TRapport::TRapport(QList<TBaseMesure> bases, QMap<QString, qint64> patients, int lignes)
    : m_bases(std::move(bases)), m_patients(std::move(patients)), m_lignes(lignes) {}

void TRapport::ecrire(const QString& texte) {
    // endl flushes, so each line shows as soon as it is written.
    std::cout << texte.toStdString() << std::endl;
}

// Without this call no start-up line is printed or tabulated.
void TRapport::DefinirDemo(const TBaseMesure& demo, qint64 utilisateurs) {
    m_demo = demo;
    m_utilisateursDemo = utilisateurs;
}

// Returning true lets the runs go ahead. A base missing from the patient counts shows 0 patients.
bool TRapport::ReportContext(const Context& contexte) {
    ecrire(QStringLiteral("Mesures de performance de TavAdmin (") +
           QString::number(contexte.cpu_info.num_cpus) + QStringLiteral(" processeurs)."));
    for (const TBaseMesure& b : m_bases)
        ecrire(QStringLiteral("  ") + b.libelle + QStringLiteral(" : ") + b.base +
               QStringLiteral(" (") + kFrancais.toString(m_patients.value(b.id)) +
               QStringLiteral(" patients)"));
    if (m_demo)
        ecrire(QStringLiteral("  ") + m_demo->libelle + QStringLiteral(" : ") + m_demo->base +
               QStringLiteral(" (") + kFrancais.toString(m_utilisateursDemo) +
               QStringLiteral(" utilisateurs)"));
    ecrire(QString());
    return true;
}

void TRapport::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Only per-iteration runs are kept; aggregate rows such as means or medians are skipped.
        if (run.run_type != Run::RT_Iteration)
            continue;
        const QString nom = QString::fromStdString(run.run_name.function_name);
        Resultat r;
        // A run that completed no iteration counts as failed even without an error.
        r.reussi = !run.error_occurred && run.iterations > 0;
        if (r.reussi) {
            // A counter the measure did not set reads as 0; a reference of 0 is then left out of
            // this line and of the table's ratio.
            const auto valeur = [&run](const char* compteur) {
                const auto it = run.counters.find(compteur);
                return it == run.counters.end() ? 0.0 : double(it->second);
            };
            r.tavadmin = valeur(Mesure::TavAdmin);
            r.reference = valeur(Mesure::Reference);
            ecrire(QStringLiteral("  ") + nom + QStringLiteral(" : TavAdmin ") + duree(r.tavadmin) +
                   (r.reference > 0 ? QStringLiteral(", référence ") + duree(r.reference)
                                    : QString()) +
                   QStringLiteral(" (") + QString::number(run.iterations) +
                   QStringLiteral(" itérations)"));
        } else {
            r.erreur = QString::fromStdString(run.error_message);
            ++m_echecs;
            ecrire(QStringLiteral("  ") + nom + QStringLiteral(" : échec. ") + r.erreur);
        }
        // Page measures are kept in the order they finish, which sets their order in the table.
        if (nom.startsWith(Mesure::Page + QLatin1Char('/')))
            m_pages.append(nom);
        // A later run under the same name replaces the earlier result.
        m_resultats.insert(nom, r);
    }
}

// Returns null for a measure that did not run, which ligne shows as dashes.
const TRapport::Resultat* TRapport::trouver(const QString& nom) const {
    const auto it = m_resultats.constFind(nom);
    return it == m_resultats.constEnd() ? nullptr : &*it;
}

QString TRapport::duree(double secondes) {
    // Under 100 ms one decimal, from 100 ms to a second none, from a second on seconds with two
    // decimals: 0.0456 gives "45,6 ms", 0.25 gives "250 ms", 1.5 gives "1,50 s".
    const double ms = secondes * 1000;
    return ms >= 1000 ? nombre(secondes, 2) + QStringLiteral(" s")
                      : nombre(ms, ms >= 100 ? 0 : 1) + QStringLiteral(" ms");
}

// The ratio is the program's time over the baseline's: above 1, the program is that many times
// slower. A cible of 0 means a figure without baseline (a page, measured against 100 ms); a
// negative one, a figure without baseline measured against that many milliseconds.
TRapport::Ligne TRapport::ligne(const QString& base, const QString& mesure, const Resultat* r,
                                double cible) const {
    // All three figures start as absent; the target reads "≤ 1,3" for 1.3 or "< 50 ms" for -50.
    Ligne l{base,
            mesure,
            kAbsent,
            kAbsent,
            kAbsent,
            cible > 0   ? QStringLiteral("≤ ") + nombre(cible, 1)
            : cible < 0 ? QStringLiteral("< ") + nombre(-cible, 0) + QStringLiteral(" ms")
                        : QStringLiteral("< 100 ms")};
    if (!r)
        return l;
    if (!r->reussi) {
        l.tavadmin = l.reference = l.rapport = kEchec;
        return l;
    }
    l.tavadmin = duree(r->tavadmin);
    if (r->reference > 0) {
        l.reference = duree(r->reference);
        // 0.30 s against 0.20 s gives "1,50".
        l.rapport = nombre(r->tavadmin / r->reference, 2);
    }
    return l;
}

QString TRapport::outilSauvegarde(const TBaseMesure& base) {
    return base.firebird() ? QStringLiteral("isql-fb") : QStringLiteral("mariadb-dump");
}

QList<TRapport::Ligne> TRapport::lignesBase(const TBaseMesure& base) const {
    using namespace Mesure;
    // The row count shown in the insert and update labels.
    const QString unite = kFrancais.toString(m_lignes) + QStringLiteral(" en une transaction");
    // Only the first row carries the base's label, so each base appears once at the head of its
    // group; each row's last argument is its target ratio.
    QList<Ligne> lignes = {
        ligne(base.libelle, QStringLiteral("Insertions TCTable, ") + unite,
              trouver(Nom(Insertions, base)), 1.3),
        ligne(QString(), QStringLiteral("Mises à jour TCTable, ") + unite,
              trouver(Nom(MisesAJour, base)), 1.3),
        ligne(QString(), QStringLiteral("Chargement des utilisateurs (TCMedecins)"),
              trouver(Nom(Utilisateurs, base)), 2),
        ligne(QString(), QStringLiteral("Chargement des villes (TCVilles)"),
              trouver(Nom(Villes, base)), 1.3),
        ligne(QString(), QStringLiteral("Fusion de deux antécédents (TCAntecedents)"),
              trouver(Nom(FusionAntecedents, base)), 1.3),
        ligne(QString(),
              QStringLiteral("« Appliquer » des préférences générales, historique tenu / "
                             "suspendu"),
              trouver(Nom(HistoriquePage, base)), 1.2),
        ligne(QString(), QStringLiteral("Fusion de dossiers avec historique (réf. : suspendu)"),
              trouver(Nom(FusionHistorique, base)), 1.1),
        ligne(QString(),
              QStringLiteral("Export des paramètres (réf. : ") + outilSauvegarde(base) +
                  QLatin1Char(')'),
              trouver(Nom(ExportParametres, base)), 1.5),
        ligne(QString(), QStringLiteral("Export des paramètres avec les utilisateurs"),
              trouver(Nom(ExportParametresUtilisateurs, base)), 1.5),
        ligne(QString(),
              QStringLiteral("Import des paramètres dans un cabinet vide, historique tenu (réf. : "
                             "TInsertion)"),
              trouver(Nom(ImportParametres, base)), 2),
    };
    return lignes;
}

QList<TRapport::Ligne> TRapport::lignesDemarrage() const {
    // No demo base, no start-up row.
    if (!m_demo)
        return {};
    return {ligne(QStringLiteral("Démonstration"),
                  QStringLiteral("Démarrage jusqu'au dialogue d'identification"),
                  trouver(Mesure::Nom(Mesure::Demarrage, *m_demo)), 1.3)};
}

QList<TRapport::Ligne> TRapport::lignesPages() const {
    QList<Ligne> lignes;
    // The first page row carries "Pages"; the text after the first '/' is the label, and names
    // containing " recherche " get a 50 ms target instead of 100 ms.
    for (const QString& nom : m_pages)
        lignes.append(ligne(lignes.isEmpty() ? QStringLiteral("Pages") : QString(),
                            nom.section(QLatin1Char('/'), 1), trouver(nom),
                            nom.contains(QLatin1String(" recherche ")) ? -50 : 0));
    return lignes;
}

void TRapport::ecrireTableau(const QList<Ligne>& lignes) {
    const Ligne titres{QStringLiteral("Base"),        QStringLiteral("Mesure"),
                       QStringLiteral("TavAdmin"),    QStringLiteral("Référence (1)"),
                       QStringLiteral("Rapport (2)"), QStringLiteral("Objectif")};
    // Each column is as wide as its longest cell, titles included.
    qsizetype l[6] = {0, 0, 0, 0, 0, 0};
    for (const Ligne& x : QList<Ligne>{titres} + lignes) {
        const QString champs[6] = {x.base, x.mesure, x.tavadmin, x.reference, x.rapport, x.cible};
        for (int i = 0; i < 6; ++i)
            l[i] = std::max(l[i], champs[i].size());
    }
    auto ecrireLigne = [&](const Ligne& x) {
        ecrire(
            colonne(x.base, l[0], false) + QStringLiteral(" | ") + colonne(x.mesure, l[1], false) +
            QStringLiteral(" | ") + colonne(x.tavadmin, l[2], true) + QStringLiteral(" | ") +
            colonne(x.reference, l[3], true) + QStringLiteral(" | ") +
            colonne(x.rapport, l[4], true) + QStringLiteral(" | ") + colonne(x.cible, l[5], false));
    };
    ecrireLigne(titres);
    // The rule spans all columns plus the five " | " separators of 3 characters each, hence the
    // 15.
    ecrire(QString(l[0] + l[1] + l[2] + l[3] + l[4] + l[5] + 15, QLatin1Char('-')));
    for (const Ligne& x : lignes)
        ecrireLigne(x);
}

void TRapport::Finalize() {
    QList<Ligne> lignes;
    // Bases come first, in the order given to the constructor, then the start-up and the pages.
    for (const TBaseMesure& b : m_bases)
        lignes += lignesBase(b);
    lignes += lignesDemarrage();
    lignes += lignesPages();
    ecrire(QString());
    ecrire(QStringLiteral("Résultats"));
    ecrire(QString());
    ecrireTableau(lignes);
    ecrire(QString());
    if (m_pages.isEmpty())
        ecrire(QStringLiteral("Aucune page n'a été mesurée dans cette exécution."));
    ecrire(QStringLiteral(
        "(1) Le même travail écrit directement avec QSqlQuery : mêmes requêtes préparées une "
        "fois,\n    même clé obtenue pour chaque ligne (RETURNING sur Firebird, identifiant "
        "d'insertion du pilote\n    sur MySQL), même contrôle du nombre de lignes modifiées ; "
        "chargements : même SELECT lu\n    dans une simple boucle. Fusion de deux antécédents : "
        "les requêtes ensemblistes les plus\n    rapides écrites à la main pour chaque moteur. "
        "Les deux côtés sont mesurés en alternance, dans la même\n    exécution. Démarrage : un "
        "programme Qt minimal dans le même processus (fenêtre affichée, connexion\n    QIBASE, "
        "options du cabinet et utilisateurs lus, dialogue listant les utilisateurs) ; horloge "
        "arrêtée\n    au premier tour de boucle d'événements après l'affichage du dialogue, des "
        "deux côtés ;\n    un démarrage non chronométré de chaque côté d'abord, puis les "
        "médianes. Export des paramètres :\n    l'outil de la base lisant les mêmes tables en "
        "une exécution (isql-fb : SELECT * de chaque\n    partie vers /dev/null, chronométré "
        "dans sa session ; mariadb-dump --no-create-info, processus\n    entier). Import : le "
        "fichier exporté avec les utilisateurs, lu et importé dans un cabinet vide\n    "
        "(tavadmin-setup sans --demo) ; la référence charge les mêmes lignes avec TInsertion, "
        "en une\n    unité, dans le même cabinet vide ; médianes."));
    ecrire(QStringLiteral("(2) Durée de TavAdmin divisée par celle de la référence : au-dessus "
                          "de 1, TavAdmin est d'autant plus lent."));
    // The failures counted in ReportRuns are recalled at the end.
    if (m_echecs > 0)
        ecrire(QStringLiteral("\n") + QString::number(m_echecs) +
               QStringLiteral(" mesure(s) en échec : voir les messages ci-dessus."));
}
