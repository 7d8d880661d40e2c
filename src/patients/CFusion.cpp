/*
 * Merges one patient record, the source, into another, the destination, as one transaction, and
 * previews that merge without writing anything. EtapesFusion drives both paths. Each step moves
 * the source's rows with an UPDATE of code_patient, deletes them, reconciles history items, or
 * copies gateway identifiers. Fusionner checks the codes and tables, locks both GLB_PATIENT rows,
 * runs every step with row history suspended, writes one summary entry and commits; any exception
 * rolls everything back and is rethrown as EErreurFusion with the current step's name.
 * verifierCodes sets m_source and m_destination, and every later statement reads them. m_lignes
 * collects per-table counts for noterResume, and m_trace collects statement texts when tracer is
 * set.
 */
#include "patients/CFusion.h"

#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "gateways/CSigInterface.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

// The step name reported while the checks run, before the first step starts; Fusionner and Apercu
// both use it for failed checks.
const QString EtapeVerification = QStringLiteral("Vérification des dossiers");

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Table names are plain ASCII and are read as Latin-1; step names carry accented letters and are
// read as UTF-8.
TEtapeFusion deplacement(const char* nom, std::initializer_list<const char*> tables) {
    QStringList t;
    for (const char* table : tables)
        t << QString::fromLatin1(table);
    return {QString::fromUtf8(nom), TEtapeFusion::Genre::Deplacement, t};
}

// Built as a Deplacement step, then given its real genre.
TEtapeFusion etape(const char* nom, TEtapeFusion::Genre genre,
                   std::initializer_list<const char*> tables) {
    TEtapeFusion e = deplacement(nom, tables);
    e.genre = genre;
    return e;
}
} // namespace

// Built once, on the first call. The order matters: the References step reads the source's
// SIG_INTERFACE rows before the next step deletes them, and the source's GLB_PATIENT row is
// deleted last, after every other step has moved or deleted its rows.
const std::vector<TEtapeFusion>& EtapesFusion() {
    using G = TEtapeFusion::Genre;
    static const std::vector<TEtapeFusion> etapes = {
        deplacement("CONSULTATIONS", {"CON_CONSULTATION"}),
        deplacement("SYNTHESES", {"SYN_SYNTHESE"}),
        deplacement("ORDONNANCES", {"ORD_ORDONNANCE"}),
        deplacement("INTERVIEWS", {"QUE_INTERVIEW"}),
        etape("Antécédents", G::Antecedents, {"ANT_ANTECEDENT_PATIENT", "ANT_COMMENTAIRE_PATIENT"}),
        deplacement("Allergies", {"ANT_ALLERGIE"}),
        deplacement("Courriers Générés", {"COU_COURRIER_GENERE"}),
        deplacement("Collatéraux", {"SIG_COLLATERAUX"}),
        deplacement("File d'attente", {"WRK_FILE_ATTENTE"}),
        deplacement("Document de GED", {"GED_DOCUMENT"}),
        deplacement("Archives", {"ARC_ARCHIVE"}),
        deplacement("Instances de Formulaires Techniques", {"FTI_FORMULAIRE"}),
        deplacement("Fenêtre d'Amenorrhée", {"SA_GROSSESSE"}),
        deplacement("Recettes", {"RCT_RECETTE"}),
        deplacement("Pmsi", {"PMSI_PATIENT"}),
        deplacement("Archives TUPS", {"UPS_ARCHIVE"}),
        etape("Droits d'accès du dossier", G::Suppression, {"ACL_DOSSIER"}),
        etape("STATUT FORMULAIRE OUVERTS", G::Suppression, {"FTI_STATUT_DOSSIER"}),
        deplacement("CORBEILLE_INTERVIEW", {"QUE_CORBEILLE"}),
        deplacement("Complement Dossier", {"DOS_COMPLEMENT"}),
        deplacement("Liens Dossier", {"DOS_LIEN"}),
        deplacement("Agenda", {"WRK_AGENDA_RDV"}),
        deplacement("DMP", {"DMP_ACCES", "DMP_INSC"}),
        etape("Références externes", G::References, {"SIG_INTERFACE"}),
        etape("Suppression ref externes sources", G::Suppression, {"SIG_INTERFACE"}),
        etape("Suppression dossier source", G::Suppression, {"GLB_PATIENT"}),
    };
    return etapes;
}

// SIG_INTERFACE is listed by two steps; the contains test keeps only its first place, so the 28
// entries give 27 tables.
QStringList TablesFusion() {
    QStringList tables;
    for (const TEtapeFusion& e : EtapesFusion())
        for (const QString& t : e.tables)
            if (!tables.contains(t))
                tables << t;
    return tables;
}

// The lines are separated by CRLF, and the details come last.
QString TexteErreurFusion(const QString& etape, const QString& details) {
    return QStringLiteral("Erreur lors de la fusion des 2 dossiers.\r\nEtape : ") + etape + kCrLf +
           QStringLiteral("Aucun des deux dossiers n'a été modifié.") + kCrLf +
           QStringLiteral("Détails : ") + details;
}

// --- Checks ------------------------------------------------------------------------------------

QStringList TCFusion::TablesManquantes() {
    // A table is reported when the column list ColonnesTable returns for it lacks code_patient,
    // the column every step filters on.
    QStringList manquantes;
    for (const QString& table : TablesFusion())
        if (!m_connexion.ColonnesTable(table).contains(QStringLiteral("code_patient")))
            manquantes << table;
    return manquantes;
}

void TCFusion::verifierCodes(int source, int destination) {
    // Zero and negative codes are rejected. The members are set only after both tests pass.
    if (source <= 0 || destination <= 0)
        throw EErreur(QStringLiteral("Les codes des dossiers doivent être des nombres entiers "
                                     "positifs."));
    if (source == destination)
        throw EErreur(
            QStringLiteral("La source est la destination sont identique.\r\nFusion impossible !"));
    m_source = source;
    m_destination = destination;
}

// A database lacking one of the tables would lose that table's rows of the source: nothing is
// written.
void TCFusion::verifierTables() {
    // One missing table gives "la table X"; two give "les tables X, Y".
    const QStringList manquantes = TablesManquantes();
    if (manquantes.isEmpty())
        return;
    throw EErreur(
        QStringLiteral("La base de données ne contient pas ") +
        (manquantes.size() == 1 ? QStringLiteral("la table ") : QStringLiteral("les tables ")) +
        manquantes.join(QStringLiteral(", ")) +
        QStringLiteral(" (avec sa colonne code_patient) : la fusion est impossible."));
}

// The checks made before the first write, the merge's and the preview's: the codes, the tables,
// and both records present. The merge locks the records until its unit ends, so that another
// station cannot delete or change them half-way; the preview, which writes nothing, only reads.
void TCFusion::verifier(int source, int destination, bool verrouiller) {
    // The codes are stored first because every later statement takes its values from m_source and
    // m_destination. The destination is read or locked before the source.
    verifierCodes(source, destination);
    verifierTables();
    verrouillerDossier(destination, false, verrouiller);
    verrouillerDossier(source, true, verrouiller);
}

// A record already gone stops the merge before anything is written.
void TCFusion::verrouillerDossier(int code, bool source, bool verrouiller) {
    // The preview gets no suffix. Firebird takes WITH LOCK; the other server family takes FOR
    // UPDATE.
    const QString verrou = !verrouiller ? QString()
                           : m_connexion.famille() == TCConnexion::Famille::Firebird
                               ? QStringLiteral(" WITH LOCK")
                               : QStringLiteral(" FOR UPDATE");
    QSqlQuery q =
        lancer(QStringLiteral("SELECT nom, prenom FROM GLB_PATIENT WHERE code_patient = ") +
               QString::number(code) + verrou);
    // On Firebird a locked row fails here, at the fetch, so the error check must come before
    // presence is trusted.
    const bool present = q.next();
    verifierLecture(q);
    // Both parts are trimmed, then the whole name: "DUPONT " with an empty first name gives
    // "DUPONT " + " " + "", which trims to "DUPONT".
    if (present)
        (source ? m_nomSource : m_nomDestination) =
            QString(q.value(0).toString().trimmed() + QLatin1Char(' ') +
                    q.value(1).toString().trimmed())
                .trimmed();
    if (!present)
        throw EErreur((source ? QStringLiteral("Le dossier source (code ")
                              : QStringLiteral("Le dossier destination (code ")) +
                      QString::number(code) +
                      QStringLiteral(") n'existe pas : il a peut-être été supprimé depuis un "
                                     "autre poste."));
}

// --- Statements --------------------------------------------------------------------------------

QString TCFusion::avecValeurs(const QString& sql) const {
    // Plain text replacement, :d first. With destination 12 and source 7, "SET code_patient = :d
    // WHERE code_patient = :s" becomes "SET code_patient = 12 WHERE code_patient = 7". The values
    // are integers, so no quoting is needed.
    QString texte = sql;
    texte.replace(QStringLiteral(":d"), QString::number(m_destination));
    texte.replace(QStringLiteral(":s"), QString::number(m_source));
    return texte;
}

// The two codes are integers of the program, written into the text: each statement then costs
// one round trip to the server, where a prepared one costs two on MySQL (it runs only once).
// A run that is ending sends nothing more: the merge stops and its unit rolls back.
QSqlQuery TCFusion::lancer(const QString& sql) {
    // The stop check comes first, so nothing is sent once a stop is asked for.
    Application::verifierArret();
    const QString texte = avecValeurs(sql);
    // The trace holds the text exactly as sent, values included.
    if (tracer)
        m_trace << texte;
    QSqlQuery q(m_connexion.base());
    q.setForwardOnly(true);
    // A failed statement throws with the server's message; Fusionner turns that into
    // EErreurFusion.
    if (!q.exec(texte))
        throw EErreur(TexteErreurServeur(q.lastError()));
    return q;
}

// Firebird locks the rows of a SELECT ... WITH LOCK as they are fetched: a row in use fails the
// fetch, not the statement.
void TCFusion::verifierLecture(const QSqlQuery& q) {
    if (q.lastError().type() != QSqlError::NoError)
        throw EErreur(TexteErreurServeur(q.lastError()));
}

int TCFusion::executer(const QString& sql) {
    return lancer(sql).numRowsAffected();
}

void TCFusion::compterLignesFusion(const QString& table, int source, int destination) {
    // operator[] creates a zero pair on first use, and counts add up across steps: SIG_INTERFACE
    // gets (0, 1) per copied identifier and then (n, 0) from its deletion step.
    QPair<int, int>& l = m_lignes[table];
    l.first += source;
    l.second += destination;
}

void TCFusion::noterResume() {
    const QString fleche = QStringLiteral(" → ");
    TResumeHistorique r;
    // The key reads "7 → 12" and the label joins the two names the same way.
    r.changement = {OperationHistorique::Resume,
                    QStringLiteral("GLB_PATIENT"),
                    QString::number(m_source) + fleche + QString::number(m_destination),
                    m_nomSource + fleche + m_nomDestination,
                    {}};
    // Tables follow the step order. value() gives (0, 0) for a table never counted, so tables
    // untouched on both sides are left out.
    for (const QString& table : TablesFusion()) {
        const QPair<int, int> l = m_lignes.value(table);
        if (l.first > 0 || l.second > 0)
            r.ajouter(table, l.first, l.second);
    }
    m_connexion.Historique().Noter(r.changement);
}

QList<QPair<int, int>> TCFusion::paires(const QString& sql) {
    // The rows are read before verifierLecture runs, because a Firebird lock conflict shows up
    // only during the fetch.
    QSqlQuery q = lancer(sql);
    QList<QPair<int, int>> lignes;
    while (q.next())
        lignes << qMakePair(q.value(0).toInt(), q.value(1).toInt());
    verifierLecture(q);
    return lignes;
}

int TCFusion::compterLignes(const QString& sql) {
    // Unlike lancer, this binds its values to a prepared statement. :d is bound only when the text
    // uses it, and a query with no row counts as 0.
    QSqlQuery& q = m_connexion.Preparer(sql);
    q.bindValue(QStringLiteral(":c"), m_source);
    if (sql.contains(QStringLiteral(":d")))
        q.bindValue(QStringLiteral(":d"), m_destination);
    m_connexion.Executer(q);
    const int n = q.next() ? q.value(0).toInt() : 0;
    // Releases the result of the prepared statement once its single value has been read.
    q.finish();
    return n;
}

void TCFusion::deplacer(const QString& table) {
    // Every moved row counts both as a source row and as a destination row.
    const int n = executer(QStringLiteral("UPDATE ") + table +
                           QStringLiteral(" SET code_patient = :d WHERE code_patient = :s"));
    compterLignesFusion(table, n, n);
}

void TCFusion::supprimer(const QString& table) {
    // Deleted rows count as source rows, and none reach the destination.
    compterLignesFusion(table,
                        executer(QStringLiteral("DELETE FROM ") + table +
                                 QStringLiteral(" WHERE code_patient = :s")),
                        0);
}

// --- The merge ---------------------------------------------------------------------------------

// A history item that both records hold is kept once, the destination's; the comments of both
// go to the destination. The source's other items move in one statement.
void TCFusion::reconcilierAntecedents() {
    const QString lecture = QStringLiteral("SELECT code_antecedent_patient, code_antecedent FROM "
                                           "ANT_ANTECEDENT_PATIENT WHERE code_patient = ");
    // Each pair holds the row's own key and its code_antecedent.
    const QList<QPair<int, int>> sources = paires(lecture + QStringLiteral(":s"));
    // Comments move before the empty test, so they move even when the source has no items.
    deplacer(QStringLiteral("ANT_COMMENTAIRE_PATIENT"));
    if (sources.isEmpty())
        return;
    QSet<int> communs;
    // The history items the destination already holds, by code_antecedent.
    for (const auto& d : paires(lecture + QStringLiteral(":d")))
        communs.insert(d.second);
    // The move takes every row of the source, those deleted after it included: the summary
    // counts the source's items and those that stay with the destination.
    bool deplace = false;
    int supprimes = 0;
    for (const auto& s : sources) {
        if (communs.contains(s.second)) {
            // Deleting by the row's own key works whether the row is still on the source or has
            // already moved with the UPDATE below, so the destination keeps only its own copy.
            executer(QStringLiteral("DELETE FROM ANT_ANTECEDENT_PATIENT WHERE "
                                    "code_antecedent_patient = ") +
                     QString::number(s.first));
            ++supprimes;
        } else if (!deplace) {
            deplace = true;
            executer(QStringLiteral("UPDATE ANT_ANTECEDENT_PATIENT SET code_patient = :d WHERE "
                                    "code_patient = :s"));
        }
    }
    const int n = static_cast<int>(sources.size());
    // With 5 source items, 2 of them common, the summary gets (5, 3).
    compterLignesFusion(QStringLiteral("ANT_ANTECEDENT_PATIENT"), n, n - supprimes);
}

// The destination gets a copy of each identifier of the source for a gateway it has none for.
void TCFusion::copierReferences() {
    TCSigInterfaces sources(m_connexion), destinations(m_connexion);
    Exiger(sources.Charger(m_source, true));
    Exiger(destinations.Charger(m_destination, true));
    // The two reads are traced as the SELECTs a client would run.
    if (tracer)
        m_trace << avecValeurs(QStringLiteral("SELECT * FROM SIG_INTERFACE WHERE code_patient = "
                                              ":s"))
                << avecValeurs(QStringLiteral("SELECT * FROM SIG_INTERFACE WHERE code_patient = "
                                              ":d"));
    // The gateways the destination already has an identifier for.
    QSet<int> passerelles;
    for (int i = 0; i < destinations.Count(); ++i)
        passerelles.insert(destinations.Items(i)->code_interface);
    for (int i = 0; i < sources.Count(); ++i) {
        const TCSigInterfaceItem& s = *sources.Items(i);
        if (passerelles.contains(s.code_interface))
            continue;
        TCSigInterfaceItem copie;
        copie.code_patient = m_destination;
        copie.code_interface = s.code_interface;
        copie.identifiant = s.identifiant;
        copie.libelle = s.libelle;
        // The source's row stays in place; the Suppression step on SIG_INTERFACE deletes it
        // afterwards.
        Exiger(copie.Save(m_connexion, true));
        compterLignesFusion(QStringLiteral("SIG_INTERFACE"), 0, 1);
        // Adding the gateway keeps a second source identifier for the same gateway from being
        // copied too.
        passerelles.insert(s.code_interface);
        // The traced INSERT takes its key from the GSIG_INTERFACE generator on Firebird and NULL
        // otherwise, and single quotes in the identifier are doubled.
        if (tracer)
            m_trace << QStringLiteral(
                           "INSERT INTO SIG_INTERFACE (code_sig_interface, code_patient, "
                           "code_interface, identifiant) VALUES (") +
                           (m_connexion.famille() == TCConnexion::Famille::Firebird
                                ? QStringLiteral("GEN_ID(GSIG_INTERFACE, 1), ")
                                : QStringLiteral("NULL, ")) +
                           QString::number(m_destination) + QStringLiteral(", ") +
                           QString::number(s.code_interface) + QStringLiteral(", '") +
                           QString(s.identifiant).replace(QLatin1Char('\''), QStringLiteral("''")) +
                           QStringLiteral("')");
    }
}

void TCFusion::executerEtape(const TEtapeFusion& etape) {
    switch (etape.genre) {
    case TEtapeFusion::Genre::Deplacement:
        for (const QString& table : etape.tables)
            deplacer(table);
        break;
    case TEtapeFusion::Genre::Suppression:
        for (const QString& table : etape.tables)
            supprimer(table);
        break;
    case TEtapeFusion::Genre::Antecedents:
        reconcilierAntecedents();
        break;
    case TEtapeFusion::Genre::References:
        copierReferences();
        break;
    }
}

void TCFusion::Fusionner(int source, int destination,
                         const std::function<void(const QString&)>& progression) {
    // Clears what the previous run left, so the trace, the counts and the summary describe this
    // run only.
    m_trace.clear();
    m_lignes.clear();
    m_nomSource.clear();
    m_nomDestination.clear();
    // Tracks the running step, so the catch block can name where the failure happened.
    QString nom = EtapeVerification;
    int ticket = 0;
    try {
        ticket = m_connexion.StartTransaction(QStringLiteral("TfOptFusion.Fusionner"));
        // The locks are taken inside the transaction and held until the commit or the rollback.
        verifier(source, destination, true);
        {
            // The moved rows are recorded once, as the merge's summary.
            THistorique::Suspension suspension(m_connexion.Historique());
            // While the suspension object lives, the steps' own changes leave no history rows; it
            // ends at the closing brace, so the summary written next is recorded.
            for (const TEtapeFusion& etape : EtapesFusion()) {
                nom = etape.nom;
                // The step's name reaches progression before the stop check and before the step's
                // first statement.
                if (progression)
                    progression(nom);
                Application::verifierArret();
                executerEtape(etape);
            }
        }
        // A failure in the summary or the commit is reported under this name.
        nom = QStringLiteral("Validation");
        noterResume();
        Application::verifierArret();
        m_connexion.Commit(ticket);
    } catch (...) {
        // The message is read before the rollback, which could replace the current error.
        const QString message = MessageErreurCourante();
        m_connexion.Rollback(ticket);
        throw EErreurFusion(nom, message);
    }
}

// --- Preview -----------------------------------------------------------------------------------

QList<TCompteFusion> TCFusion::Apercu(int source, int destination) {
    QList<TCompteFusion> comptes;
    // Both checks and counts run inside one transaction, so the counts come from one consistent
    // state; the records are read without locks.
    const int ticket = m_connexion.StartTransaction(QStringLiteral("TCFusion.Apercu"));
    try {
        verifier(source, destination, false);
    } catch (...) {
        const QString message = MessageErreurCourante();
        m_connexion.Rollback(ticket);
        throw EErreurFusion(EtapeVerification, message);
    }
    // A failure while counting is rethrown as it came, not as EErreurFusion.
    try {
        for (const TEtapeFusion& etape : EtapesFusion()) {
            for (const QString& table : etape.tables) {
                // One entry per table of each step, so SIG_INTERFACE has two entries: its
                // References entry and its Suppression entry.
                TCompteFusion c{etape.nom, table, 0, 0};
                const QString depuis = QStringLiteral(" FROM ") + table +
                                       QStringLiteral(" s WHERE s.code_patient = :c");
                const int lignes = compterLignes(QStringLiteral("SELECT COUNT(*)") + depuis);
                switch (etape.genre) {
                case TEtapeFusion::Genre::Deplacement:
                    c.deplacees = lignes;
                    break;
                case TEtapeFusion::Genre::Suppression:
                    c.supprimees = lignes;
                    break;
                case TEtapeFusion::Genre::Antecedents:
                case TEtapeFusion::Genre::References: {
                    // Rows whose item (gateway) the destination already has are deleted, or
                    // for identifiers, not copied.
                    const QString colonne = table == QLatin1String("SIG_INTERFACE")
                                                ? QStringLiteral("code_interface")
                                                : QStringLiteral("code_antecedent");
                    // ANT_COMMENTAIRE_PATIENT has no code_antecedent, so all its rows count as
                    // moved. With 4 source items, 1 of them held by the destination, the result is
                    // 3 moved and 1 deleted. With 3 identifiers, 2 for gateways the destination
                    // has, the result is 1 copied and 0 deleted; the Suppression entry then
                    // reports the 3 deleted.
                    const int communes =
                        table == QLatin1String("ANT_COMMENTAIRE_PATIENT")
                            ? 0
                            : compterLignes(QStringLiteral("SELECT COUNT(*)") + depuis +
                                            QStringLiteral(" AND EXISTS (SELECT 1 FROM ") + table +
                                            QStringLiteral(" d WHERE d.code_patient = :d AND d.") +
                                            colonne + QStringLiteral(" = s.") + colonne +
                                            QStringLiteral(")"));
                    c.deplacees = lignes - communes;
                    c.supprimees = etape.genre == TEtapeFusion::Genre::Antecedents ? communes : 0;
                    break;
                }
                }
                comptes << c;
            }
        }
        // Nothing was written, and the commit only ends the read transaction.
        m_connexion.Commit(ticket);
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    return comptes;
}
