/*
 * Installs a database and, optionally, a station's files. The steps run in a fixed order: verifier
 * refuses to overwrite unless --remplacer is given. construire builds the database under a
 * temporary name (for a Firebird file or MySQL), loads the schema and the data while history is
 * suspended, then records one summary per table. installer moves the result into place, and only
 * then are the station's files written. Any EErreur sends the run to nettoyer, which removes what
 * m_baseCreee, m_baseInstallee and the station say was created.
 */
#include "setup/Setup.h"

#include "setup/CabinetAncien.h"
#include "setup/CibleBase.h"
#include "setup/Demo.h"
#include "setup/HistoriqueVolume.h"
#include "setup/Patients.h"
#include "setup/Station.h"

#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Historique.h"
#include "core/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

namespace {

// Fixed seeds, so the demo patients and the volume patients are the same on every run and do not
// depend on each other.
const quint32 kGraineDemo = 20240315;
const quint32 kGrainePatients = 19790101;
// Patients per committed batch. Progress is printed after each batch.
const int kPatientsParLot = 5000;

QString secondes(const QElapsedTimer& t) {
    // Milliseconds shown as seconds with one decimal in French format, so 12345 gives "12,3 s".
    return QLocale(QLocale::French).toString(t.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s");
}

QString nombre(qint64 n) {
    return QLocale(QLocale::French).toString(n);
}

// The command as the history names it: what was loaded, never where nor with which password.
QString commandeHistorique(const TOptionsSetup& o) {
    QString c = QStringLiteral("tavadmin-setup");
    // Adds the flag only when present and its value only when positive. For example, --demo with
    // 1000 patients gives "tavadmin-setup --demo --patients 1000".
    const auto option = [&c](bool present, const char* nom, int valeur = 0) {
        if (!present)
            return;
        c += QStringLiteral(" ") + QString::fromLatin1(nom);
        if (valeur > 0)
            c += QStringLiteral(" ") + QString::number(valeur);
    };
    option(o.demo, "--demo");
    option(o.cabinetAncien, "--cabinet-ancien");
    option(o.patients > 0, "--patients", o.patients);
    option(o.villes > 0, "--villes", o.villes);
    option(o.utilisateurs > 0, "--utilisateurs", o.utilisateurs);
    option(o.antecedents > 0, "--antecedents", o.antecedents);
    return c;
}

class TExecution {
public:
    TExecution(const TOptionsSetup& o, QTextStream& sortie, QTextStream& erreurs)
        : m_o(o), m_sortie(sortie), m_erreurs(erreurs) {
        m_emplacements = {o.station, o.partage};
        // A copy of the target. Only base changes below, so host, port and credentials stay the
        // same.
        m_construite = o.cible;
        // A Firebird file, or a MySQL database, is built beside its final place and takes it
        // at the end, so that a failed run never leaves half a database where the station
        // points, nor loses the practice it was to replace.
        if (o.cible.genre == TCible::Genre::FirebirdFichier)
            m_construite.base = o.cible.base + QStringLiteral(".en-cours");
        else if (o.cible.genre == TCible::Genre::MySQL)
            m_construite.base = o.cible.base + QStringLiteral("_en_cours");
    }

    int executer();

private:
    void dire(const QString& texte) { m_sortie << texte << Qt::endl; }
    bool verifier();
    void construire();
    void remplir(TCConnexion& cnx, TCles& cles);
    void installer();
    void resumer(TCConnexion& cnx);
    void noterChargement(TCConnexion& cnx);
    void nettoyer(Station::TPoste* poste);

    const TOptionsSetup& m_o;
    QTextStream& m_sortie;
    QTextStream& m_erreurs;
    Station::TEmplacements m_emplacements;
    TCible m_construite;
    bool m_baseCreee = false;
    bool m_baseInstallee = false;
    QStringList m_tablesEnPlus;
};

// Refuses, touching nothing, when something would be overwritten without --remplacer.
bool TExecution::verifier() {
    QStringList existants;
    if (CibleBase::Existe(m_o.cible))
        existants.append(m_o.cible.description());
    if (!m_o.station.isEmpty())
        for (const QString& f : Station::FichiersExistants(m_emplacements))
            existants.append(QStringLiteral("le fichier ") + f);
    // With --remplacer, existing items are accepted and replaced later by construire and
    // installer.
    if (existants.isEmpty() || m_o.remplacer)
        return true;
    m_erreurs << "Rien n'a été modifié : ces éléments existent déjà :" << Qt::endl;
    for (const QString& e : existants)
        m_erreurs << "  - " << e << Qt::endl;
    m_erreurs << "Ajoutez --remplacer pour les remplacer." << Qt::endl;
    return false;
}

void TExecution::remplir(TCConnexion& cnx, TCles& cles) {
    TChargeur chargeur(cnx, cles);
    QElapsedTimer t;
    t.start();
    TCabinet cabinet;
    {
        // The base set is always loaded. The demo cabinet is loaded only when patients will be
        // generated, since TGenerateurPatients throws without its reference data.
        TUniteTravail unite(cnx, QStringLiteral("Cabinet"));
        Demo::ChargerSocle(chargeur);
        if (m_o.demo || m_o.patients > 0)
            cabinet = Demo::ChargerCabinet(chargeur);
        // Called before the commit, as fermerLot does.
        chargeur.vider();
        unite.valider();
    }
    dire((m_o.demo || m_o.patients > 0
              ? QStringLiteral("Cabinet de démonstration et tables de référence chargés en ")
              : QStringLiteral("Groupes et comptes de service créés en ")) +
         secondes(t) + QLatin1Char('.'));
    if (m_o.villes > 0 || m_o.utilisateurs > 0 || m_o.antecedents > 0) {
        t.restart();
        // Statements prepared in the previous unit are not reused: Firebird ties them to it.
        TChargeur volumes(cnx, cles);
        TUniteTravail unite(cnx, QStringLiteral("Volumes"));
        Demo::ChargerVolumes(volumes, m_o.villes, m_o.utilisateurs, m_o.antecedents);
        volumes.vider();
        unite.valider();
        dire(nombre(m_o.villes) + QStringLiteral(" villes, ") + nombre(m_o.utilisateurs) +
             QStringLiteral(" utilisateurs") +
             (m_o.utilisateurs > 0 ? QStringLiteral(" (20 groupes)") : QString()) +
             QStringLiteral(" et ") + nombre(m_o.antecedents) +
             QStringLiteral(" antécédents ajoutés en ") + secondes(t) + QLatin1Char('.'));
    }
    if (m_o.historique > 0) {
        t.restart();
        // Writes through the connection directly, with its own progress lines.
        Demo::ChargerHistoriqueVolume(cnx, m_o.historique, [&](int fait) {
            dire(QStringLiteral("  ") + nombre(fait) + QStringLiteral(" / ") +
                 nombre(m_o.historique) + QStringLiteral(" lignes d'historique (") + secondes(t) +
                 QLatin1Char(')'));
        });
        dire(nombre(m_o.historique) + QStringLiteral(" lignes d'historique ajoutées en ") +
             secondes(t) + QLatin1Char('.'));
    }
    // Demo patients are created before the cabinetAncien data and before the volume patients, each
    // with its own seed.
    if (m_o.demo) {
        t.restart();
        TGenerateurPatients demo(cnx, cles, cabinet, kGraineDemo);
        demo.genererDemo();
        dire(QStringLiteral("60 patients de démonstration (dont 2 doublons) créés en ") +
             secondes(t) + QLatin1Char('.'));
    }
    if (m_o.cabinetAncien) {
        t.restart();
        TChargeur ancien(cnx, cles);
        TUniteTravail unite(cnx, QStringLiteral("Cabinet ancien"));
        Demo::ChargerCabinetAncien(ancien, cabinet);
        ancien.vider();
        unite.valider();
        dire(QStringLiteral("Données d'un cabinet utilisé depuis des années ajoutées en ") +
             secondes(t) + QLatin1Char('.'));
    }
    if (m_o.patients > 0) {
        t.restart();
        dire(QStringLiteral("Création de ") + nombre(m_o.patients) + QStringLiteral(" patients…"));
        TGenerateurPatients generateur(cnx, cles, cabinet, kGrainePatients);
        generateur.generer(m_o.patients, kPatientsParLot, [&](int fait) {
            dire(QStringLiteral("  ") + nombre(fait) + QStringLiteral(" / ") +
                 nombre(m_o.patients) + QStringLiteral(" patients (") + secondes(t) +
                 QLatin1Char(')'));
        });
        // At least 1 ms, so the rate never divides by zero. For example, 500000 rows in 25000 ms
        // gives 20 000 rows per second.
        const double s = std::max<qint64>(1, t.elapsed()) / 1000.0;
        dire(nombre(m_o.patients) + QStringLiteral(" patients et ") + nombre(generateur.lignes()) +
             QStringLiteral(" lignes créés en ") + secondes(t) + QStringLiteral(" (") +
             nombre(qint64(generateur.lignes() / s)) + QStringLiteral(" lignes par seconde)."));
    }
}

void TExecution::resumer(TCConnexion& cnx) {
    const QStringList tables = {
        QStringLiteral("GLB_GROUPE"),          QStringLiteral("GLB_MEDECIN"),
        QStringLiteral("REF_VILLE"),           QStringLiteral("ANT_ANTECEDENT"),
        QStringLiteral("COU_MODELE_COURRIER"), QStringLiteral("GLB_PATIENT"),
        QStringLiteral("CON_CONSULTATION"),    QStringLiteral("ANT_ANTECEDENT_PATIENT")};
    QStringList parties;
    for (const QString& table : tables) {
        QSqlQuery q(cnx.base());
        // A table whose count fails is left out of the line and raises no error.
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
            parties.append(table + QStringLiteral(" ") + nombre(q.value(0).toLongLong()));
    }
    dire(QStringLiteral("Lignes : ") + parties.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

// What the load put in each table, one summary row per table that has rows, in one unit.
void TExecution::noterChargement(TCConnexion& cnx) {
    TUniteTravail unite(cnx, QStringLiteral("Historique"));
    for (const QString& table : Schema::TablesDuSchema()) {
        QSqlQuery q(cnx.base());
        // Unlike resumer, a count that fails here aborts the run, which leads to cleanup.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
            throw EErreur(QStringLiteral("Impossible de compter les lignes de ") + table +
                          QLatin1Char('.'));
        const qint64 lignes = q.value(0).toLongLong();
        // Empty tables get no summary row.
        if (lignes == 0)
            continue;
        TResumeHistorique r;
        r.changement = {OperationHistorique::Resume,
                        table,
                        QString(),
                        QStringLiteral("Chargement de la base"),
                        {}};
        r.ajouter(table, QVariant(), lignes);
        cnx.Historique().Noter(r.changement);
    }
    unite.valider();
}

void TExecution::construire() {
    QElapsedTimer t;
    t.start();
    if (m_o.cible.genre == TCible::Genre::FirebirdFichier) {
        // Creates the parent folder and removes any .en-cours file left by an earlier run.
        const QString dossier = QFileInfo(m_construite.base).absolutePath();
        if (!QDir().mkpath(dossier))
            throw EErreur(QStringLiteral("Impossible de créer le dossier ") + dossier +
                          QLatin1Char('.'));
        if (QFileInfo::exists(m_construite.base))
            CibleBase::Supprimer(m_construite);
    }
    if (m_o.cible.genre == TCible::Genre::MySQL)
        CibleBase::Supprimer(m_construite); // what an interrupted run left
    // A Firebird server's file cannot be renamed through the server: it is replaced in place.
    if (m_o.cible.genre == TCible::Genre::FirebirdServeur && CibleBase::Existe(m_o.cible)) {
        dire(QStringLiteral("Suppression de ") + m_o.cible.description() + QLatin1Char('.'));
        CibleBase::Supprimer(m_o.cible);
    }
    // m_baseCreee is set right after creation, so any later throw makes nettoyer remove this
    // database.
    CibleBase::Creer(m_construite);
    m_baseCreee = true;
    // Construction mode is switched off only after the connection is released below.
    CibleBase::ModeConstruction(m_construite, true);
    auto cnx = CibleBase::Connecter(m_construite);
    Schema::ChargerSchema(*cnx);
    THistorique& historique = cnx->Historique();
    // The load needs an active history, or it stops with the reason given by the history.
    if (historique.Verifier() != THistorique::Etat::Actif)
        throw EErreur(historique.RaisonAbsence());
    historique.AuteurSysteme(commandeHistorique(m_o));
    dire(QStringLiteral("Base créée et schéma chargé en ") + secondes(t) + QLatin1Char('.'));
    TCles cles;
    {
        // The rows loaded are recorded as one summary per table.
        THistorique::Suspension suspension(historique);
        // History resumes when this block ends, before noterChargement writes its summaries.
        remplir(*cnx, cles);
    }
    // Runs once remplir has taken every key.
    cles.reglerGenerateurs(*cnx);
    noterChargement(*cnx);
    resumer(*cnx);
    // TavAdmin's own tables (the history) go with the schema's when the database is moved.
    for (const QString& t : THistorique::Tables())
        if (cnx->TableExist(t))
            m_tablesEnPlus.append(t);
    // The connection is released before construction mode ends and before installer moves or
    // renames the database.
    cnx.reset();
    CibleBase::ModeConstruction(m_construite, false);
}

// Puts the built database in its place.
void TExecution::installer() {
    if (m_o.cible.genre == TCible::Genre::MySQL) {
        // The old database is dropped only now, after the build succeeded. The empty final
        // database then receives the built tables, including the history's tables.
        if (CibleBase::Existe(m_o.cible)) {
            dire(QStringLiteral("Suppression de ") + m_o.cible.description() + QLatin1Char('.'));
            CibleBase::Supprimer(m_o.cible);
        }
        CibleBase::Creer(m_o.cible);
        // From here, nettoyer drops the final database instead of the temporary one.
        m_baseInstallee = true;
        const TCible& c = m_o.cible;
        Schema::DeplacerTablesMySQL(c.hote, c.port, c.utilisateur, c.motDePasse, m_construite.base,
                                    c.base, m_tablesEnPlus);
        return;
    }
    // A Firebird server database was built in place, so there is nothing to move.
    if (m_o.cible.genre != TCible::Genre::FirebirdFichier)
        return;
    if (QFileInfo::exists(m_o.cible.base))
        CibleBase::Supprimer(m_o.cible);
    if (!QFile::rename(m_construite.base, m_o.cible.base))
        throw EErreur(QStringLiteral("Impossible de renommer ") + m_construite.base +
                      QStringLiteral(" en ") + m_o.cible.base + QLatin1Char('.'));
    m_baseInstallee = true;
}

// Removes what the failed run created and says what it removed.
void TExecution::nettoyer(Station::TPoste* poste) {
    QStringList supprimes = poste ? poste->Annuler() : QStringList();
    if (m_baseCreee) {
        // Which database to drop depends on whether installer had reached the final name.
        const TCible& base = m_baseInstallee ? m_o.cible : m_construite;
        try {
            CibleBase::Supprimer(base);
            supprimes.prepend(base.description());
        } catch (const EErreur&) {
            m_erreurs << "La base incomplète n'a pas pu être supprimée : " << base.description()
                      << Qt::endl;
        }
    }
    if (supprimes.isEmpty())
        return;
    m_erreurs << "Ce que l'installation avait créé a été supprimé :" << Qt::endl;
    for (const QString& s : supprimes)
        m_erreurs << "  - " << s << Qt::endl;
}

int TExecution::executer() {
    QElapsedTimer total;
    total.start();
    std::unique_ptr<Station::TPoste> poste;
    try {
        // Nothing has been created yet, so no cleanup is needed.
        if (!verifier())
            return 1;
        construire();
        // The station is prepared after the build but written only once the database is in its
        // place. A failure before that undoes the station through nettoyer.
        if (!m_o.station.isEmpty()) {
            poste = std::make_unique<Station::TPoste>(m_emplacements);
            poste->Preparer(m_o.cible, m_o.demo || m_o.patients > 0, m_o.groupe);
        }
        installer();
        if (poste) {
            poste->Installer();
            dire(QStringLiteral("Poste écrit dans ") + m_o.station +
                 QStringLiteral(", dossier partagé ") + m_o.partage + QLatin1Char('.'));
        }
    } catch (const EErreur& e) {
        m_erreurs << "Erreur : " << e.message() << Qt::endl;
        nettoyer(poste.get());
        return 1;
    }
    dire(QStringLiteral("Terminé en ") + secondes(total) + QLatin1Char('.'));
    return 0;
}

} // namespace

// Returns 0 on success and 1 when verifier refuses or an EErreur stops the run.
int ExecuterSetup(const TOptionsSetup& options, QTextStream& sortie, QTextStream& erreurs) {
    TExecution execution(options, sortie, erreurs);
    return execution.executer();
}
