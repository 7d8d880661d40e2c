/*
 * Records each change to the practice's data as one row of TAV_HISTORIQUE: the author (user,
 * workstation, screen), an operation letter, the table, a key, a label and the columns' before and
 * after values as JSON. THistorique checks once that the table, and on Firebird its generator,
 * exists, creating it outside any transaction when it can, and caches the answer until Oublier.
 * Noter and NoterTous write only while Actif() holds and no Suspension is open, joining the
 * caller's transaction or opening their own. Batches go as multi-row INSERTs on MySQL and as
 * EXECUTE BLOCKs on Firebird; single rows use one prepared INSERT.
 */
#include "core/Historique.h"

#include "core/JsonTexte.h"
#include "core/StrMan.h"
#include "platform/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <bit>
#include <map>

namespace {

const QString kTable = QStringLiteral("TAV_HISTORIQUE");

// Names and texts are cut to their column's size rather than failing the change they record.
QString tronque(const QString& texte, int taille) {
    // left keeps the whole text when it is already short enough: a 300-character label keeps its
    // first 255 characters, a 10-character one all 10.
    return texte.left(taille);
}

// Every non-null value reaches the JSON as a string: dates and times as fixed formats, byte arrays
// read as UTF-8, floating values with 15 significant digits, so 0.1 gives "0.1". An invalid or
// null variant becomes JSON null.
QJsonValue valeurJson(const QVariant& valeur) {
    if (valeur.isNull() || !valeur.isValid())
        return QJsonValue::Null;
    switch (valeur.typeId()) {
    case QMetaType::QDateTime:
        return valeur.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return valeur.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return valeur.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(valeur.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(valeur.toDouble(), 'g', 15);
    default:
        return valeur.toString();
    }
}

// Only strings are read back, matching valeurJson's output; JSON null or any other kind gives an
// invalid QVariant, so a value recorded as NULL comes back null and every other value comes back
// as text.
QVariant valeurLue(const QJsonValue& valeur) {
    return valeur.isString() ? QVariant(valeur.toString()) : QVariant();
}

// Function-local static: one screen name for the whole program, shared by every TEcranHistorique
// and empty until one names a screen.
QString& ecranCourant() {
    static QString ecran;
    return ecran;
}

} // namespace

// A window without a caption leaves the screen in force.
TEcranHistorique::TEcranHistorique(const QString& ecran) : m_precedent(ecranCourant()) {
    // The previous name is saved first and the destructor restores it, so nested screens unwind
    // like a stack: opening B inside A records B, and closing B gives A again.
    if (!ecran.isEmpty())
        ecranCourant() = ecran;
}

TEcranHistorique::~TEcranHistorique() {
    ecranCourant() = m_precedent;
}

QString TEcranHistorique::Courant() {
    return ecranCourant();
}

THistorique::THistorique(TCConnexion& connexion) : m_connexion(connexion) {}

void THistorique::AuteurSysteme(const QString& commande) {
    // Author of changes the program makes itself: medecin code 0, a fixed user name, this
    // computer's name, and the command given.
    m_auteur = {0, QStringLiteral("système"), NomOrdinateur(), commande};
}

QStringList THistorique::Tables() {
    return {kTable};
}

QStringList THistorique::InstructionsCreation(TCConnexion::Famille famille) {
    // MySQL takes one statement with AUTO_INCREMENT and inline indexes. Firebird needs separate
    // statements for the table, the generator that numbers its rows and each index, all run by
    // creerTables in one transaction.
    if (famille == TCConnexion::Famille::MySQL)
        return {QStringLiteral(
            "CREATE TABLE TAV_HISTORIQUE (code_historique INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "date_modif DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, code_medecin INT NOT NULL "
            "DEFAULT 0, utilisateur VARCHAR(100), poste VARCHAR(50), ecran VARCHAR(100), operation "
            "CHAR(1) NOT NULL, nom_table VARCHAR(63) NOT NULL, cle VARCHAR(100), libelle "
            "VARCHAR(255), valeurs MEDIUMTEXT, INDEX ITAV_HISTORIQUE_DATE (date_modif), INDEX "
            "ITAV_HISTORIQUE_TABLE (nom_table), INDEX ITAV_HISTORIQUE_MEDECIN (code_medecin), "
            "INDEX ITAV_HISTORIQUE_ECRAN (ecran)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")};
    // The practice's base is WIN1252: the history's texts are UTF8 so that no name or value
    // fails to be recorded. The descending indexes give the newest changes first.
    return {QStringLiteral(
                "CREATE TABLE TAV_HISTORIQUE (code_historique INTEGER NOT NULL PRIMARY KEY, "
                "date_modif TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL, code_medecin INTEGER "
                "DEFAULT 0 NOT NULL, utilisateur VARCHAR(100) CHARACTER SET UTF8, poste "
                "VARCHAR(50) CHARACTER SET UTF8, ecran VARCHAR(100) CHARACTER SET UTF8, operation "
                "CHAR(1) NOT NULL, nom_table VARCHAR(63) NOT NULL, cle VARCHAR(100) CHARACTER SET "
                "UTF8, libelle VARCHAR(255) CHARACTER SET UTF8, valeurs BLOB SUB_TYPE TEXT "
                "CHARACTER SET UTF8)"),
            QStringLiteral("CREATE GENERATOR GTAV_HISTORIQUE"),
            QStringLiteral(
                "CREATE DESCENDING INDEX ITAV_HISTORIQUE_CODE ON TAV_HISTORIQUE (code_historique)"),
            QStringLiteral(
                "CREATE DESCENDING INDEX ITAV_HISTORIQUE_DATE ON TAV_HISTORIQUE (date_modif)"),
            QStringLiteral("CREATE INDEX ITAV_HISTORIQUE_TABLE ON TAV_HISTORIQUE (nom_table)"),
            QStringLiteral("CREATE INDEX ITAV_HISTORIQUE_MEDECIN ON TAV_HISTORIQUE (code_medecin)"),
            QStringLiteral("CREATE INDEX ITAV_HISTORIQUE_ECRAN ON TAV_HISTORIQUE (ecran)")};
}

QString THistorique::CodeOperation(OperationHistorique operation) {
    // Each operation is stored as one letter; Modification, and any value outside the enum, gives
    // M.
    switch (operation) {
    case OperationHistorique::Ajout:
        return QStringLiteral("A");
    case OperationHistorique::Suppression:
        return QStringLiteral("S");
    case OperationHistorique::Resume:
        return QStringLiteral("R");
    case OperationHistorique::Modification:
        break;
    }
    return QStringLiteral("M");
}

OperationHistorique THistorique::OperationDuCode(const QString& code) {
    // Trimmed so that a code with spaces still matches; an unknown letter reads as Modification,
    // mirroring CodeOperation's fallback.
    const QString c = code.trimmed();
    if (c == QLatin1String("A"))
        return OperationHistorique::Ajout;
    if (c == QLatin1String("S"))
        return OperationHistorique::Suppression;
    if (c == QLatin1String("R"))
        return OperationHistorique::Resume;
    return OperationHistorique::Modification;
}

// One object per column: {"colonne", "avant", "apres"} (a missing or null value: NULL), or
// {"colonne", "secret": true} for a secret column. Written as QJsonDocument writes it, keys in
// its order, without building one: an import writes tens of thousands of rows.
QString THistorique::ValeursVersTexte(const QList<TValeurHistorique>& valeurs) {
    // Built as UTF-8 bytes. A size above 1 means an object already follows the opening bracket, so
    // commas go only between objects; an empty list gives "[]".
    QByteArray texte = "[";
    for (const TValeurHistorique& v : valeurs) {
        if (texte.size() > 1)
            texte += ',';
        if (v.secret) {
            texte += "{\"colonne\":";
            JsonTexte::AjouterChaine(texte, v.colonne);
            texte += ",\"secret\":true}";
            continue;
        }
        // apres, avant, colonne here, and colonne before secret above, is alphabetical order.
        texte += "{\"apres\":";
        JsonTexte::AjouterValeur(texte, valeurJson(v.apres), -1);
        texte += ",\"avant\":";
        JsonTexte::AjouterValeur(texte, valeurJson(v.avant), -1);
        texte += ",\"colonne\":";
        JsonTexte::AjouterChaine(texte, v.colonne);
        texte += '}';
    }
    texte += ']';
    return QString::fromUtf8(texte);
}

QList<TValeurHistorique> THistorique::ValeursDepuisTexte(const QString& texte) {
    QList<TValeurHistorique> valeurs;
    // A text that is empty or not a JSON array yields an empty array and so an empty list; no
    // error is raised.
    const QJsonArray liste = QJsonDocument::fromJson(texte.toUtf8()).array();
    for (const QJsonValue& element : liste) {
        const QJsonObject o = element.toObject();
        TValeurHistorique v;
        v.colonne = o.value(QStringLiteral("colonne")).toString();
        // A missing "secret" reads as false; a secret column keeps invalid avant and apres values.
        v.secret = o.value(QStringLiteral("secret")).toBool();
        if (!v.secret) {
            v.avant = valeurLue(o.value(QStringLiteral("avant")));
            v.apres = valeurLue(o.value(QStringLiteral("apres")));
        }
        valeurs.append(v);
    }
    return valeurs;
}

THistorique::Etat THistorique::Verifier() {
    // The answer is cached: once Actif or Absent, later calls do no database work until Oublier
    // resets it to NonVerifie.
    if (m_etat != Etat::NonVerifie)
        return m_etat;
    QStringList manquantes;
    for (const QString& t : Tables())
        if (!m_connexion.TableExist(t))
            manquantes.append(t);
    // Every Firebird INSERT takes GEN_ID(GTAV_HISTORIQUE, 1), so a table without its generator
    // cannot be written. Creating is not tried here because the table already exists.
    if (m_connexion.famille() == TCConnexion::Famille::Firebird &&
        !m_connexion.GenerateurExist(QStringLiteral("GTAV_HISTORIQUE")) && manquantes.isEmpty()) {
        m_etat = Etat::Absent;
        m_raison = QStringLiteral("L'historique des modifications n'est pas tenu : la base du "
                                  "cabinet n'a pas le générateur de l'historique.");
        return m_etat;
    }
    // Creating takes a transaction of its own: inside another unit the check waits for the next
    // call outside it (the start-up reads in one transaction, and creates afterwards if need be).
    if (!manquantes.isEmpty() && m_connexion.DansTransaction())
        return m_etat;
    // A creation failure caught as EErreur makes the history Absent with the server's message
    // appended, so the caller goes on without history; other exception types pass through.
    if (!manquantes.isEmpty()) {
        try {
            creerTables(manquantes);
        } catch (const EErreur& e) {
            m_etat = Etat::Absent;
            m_raison = QStringLiteral("L'historique des modifications n'est pas tenu : ses tables "
                                      "n'existent pas dans la base du cabinet et ce compte ne "
                                      "peut pas les créer.\r\nDétails : ") +
                       e.message();
            return m_etat;
        }
    }
    // Reached when every table exists or was just created.
    m_etat = Etat::Actif;
    m_raison.clear();
    return m_etat;
}

void THistorique::creerTables(const QStringList& manquantes) {
    // Checked again because the definitions need a transaction of their own, whose commit or
    // rollback covers only these statements.
    if (m_connexion.DansTransaction())
        throw EErreur(QStringLiteral("Les tables de l'historique ne peuvent pas être créées "
                                     "pendant une autre écriture."));
    Q_UNUSED(manquantes); // the history is one table: missing means all of it
    // Firebird commits the definitions together; a failure leaves none of them.
    const int ticket = m_connexion.StartTransaction(QStringLiteral("THistorique.creerTables"));
    try {
        // Every creation statement for the family runs in the order given: table first, then the
        // generator and indexes on Firebird.
        for (const QString& sql : InstructionsCreation(m_connexion.famille()))
            m_connexion.Execute(sql, false);
    } catch (...) {
        // A failure of any type rolls back by ticket and is rethrown, so Verifier's catch sees it.
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
}

void THistorique::Oublier() {
    // The next Verifier looks at the base again.
    m_etat = Etat::NonVerifie;
    m_raison.clear();
}

void THistorique::Noter(const TChangementHistorique& changement) {
    if (!Actif() || Suspendu())
        return;
    // Inside the caller's transaction the row joins it, so a change that is rolled back leaves no
    // history. Otherwise the row gets its own transaction, committed at once.
    if (m_connexion.DansTransaction()) {
        ecrire(changement);
        return;
    }
    const int ticket = m_connexion.StartTransaction(QStringLiteral("THistorique.Noter"));
    try {
        ecrire(changement);
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
}

QString THistorique::ecran() const {
    // The innermost open TEcranHistorique wins; with none open, the author's own screen field is
    // used.
    return TEcranHistorique::Courant().isEmpty() ? m_auteur.ecran : TEcranHistorique::Courant();
}

namespace {

// A change's own values as its row stores them.
struct TLigneEcrite {
    QString operation, table, cle, libelle, valeurs;
};

TLigneEcrite ligneEcrite(const TChangementHistorique& c) {
    // The table name is upper-cased before being cut to 63 characters, so "patient" and "PATIENT"
    // record the same name. Key and label are cut to their columns; the values JSON is not cut.
    return {THistorique::CodeOperation(c.operation), tronque(c.table.toUpper(), 63),
            tronque(c.cle, 100), tronque(c.libelle, 255), THistorique::ValeursVersTexte(c.valeurs)};
}

// The author's values, the same for every row a call writes.
QVariantList valeursAuteur(const TAuteurHistorique& a, const QString& ecran) {
    // The order matters: ecrireLigne reads these by index, and the batch writers bind them by
    // position as medecin, user, workstation, screen.
    return {a.codeMedecin, tronque(a.utilisateur, 100), tronque(a.poste, 50), tronque(ecran, 100)};
}

void ecrireLigne(TCConnexion& connexion, const QVariantList& auteur, const TLigneEcrite& l) {
    // Firebird takes the key from the generator inside the statement; on MySQL the AUTO_INCREMENT
    // column fills it.
    const bool firebird = connexion.famille() == TCConnexion::Famille::Firebird;
    QSqlQuery& q = connexion.Preparer(
        QStringLiteral("INSERT INTO TAV_HISTORIQUE (") +
        (firebird ? QStringLiteral("code_historique, ") : QString()) +
        QStringLiteral("code_medecin, utilisateur, poste, ecran, operation, nom_table, cle, "
                       "libelle, valeurs) VALUES (") +
        (firebird ? QStringLiteral("GEN_ID(GTAV_HISTORIQUE, 1), ") : QString()) +
        QStringLiteral(":m, :u, :p, :e, :o, :t, :c, :l, :v)"));
    LierParametres(q, {{QStringLiteral("m"), auteur.at(0)},
                       {QStringLiteral("u"), auteur.at(1)},
                       {QStringLiteral("p"), auteur.at(2)},
                       {QStringLiteral("e"), auteur.at(3)},
                       {QStringLiteral("o"), l.operation},
                       {QStringLiteral("t"), l.table},
                       {QStringLiteral("c"), l.cle},
                       {QStringLiteral("l"), l.libelle},
                       {QStringLiteral("v"), l.valeurs}});
    connexion.Executer(q);
}

void lierLigne(QSqlQuery& q, int& i, const TLigneEcrite& l) {
    // Binds the five row values by position, advancing the shared index. On MySQL i starts at 0,
    // so row k takes 5k to 5k+4; on Firebird it starts at 4, after the author's values.
    for (const QString* v : {&l.operation, &l.table, &l.cle, &l.libelle, &l.valeurs})
        q.bindValue(i++, *v);
}

// MySQL: one INSERT of many rows, under the smallest max_allowed_packet of the servers in use
// (1 MB).
constexpr qsizetype kLignesParInsert = 200;
// Half of the 1 MB limit.
constexpr qsizetype kOctetsParInsert = 512 * 1024;

// The author, the same for every row, is bound once into session variables.
QString texteInsertMySql(qsizetype lignes) {
    // One placeholder group per row: the author comes from the session variables ecrireMySql sets
    // just before, so only five values per row are bound.
    QStringList valeurs;
    for (qsizetype i = 0; i < lignes; ++i)
        valeurs << QStringLiteral(
            "(@tav_medecin, @tav_utilisateur, @tav_poste, @tav_ecran, ?, ?, ?, ?, ?)");
    return QStringLiteral("INSERT INTO TAV_HISTORIQUE (code_medecin, utilisateur, poste, ecran, "
                          "operation, nom_table, cle, libelle, valeurs) VALUES ") +
           valeurs.join(QStringLiteral(", "));
}

qsizetype octetsMySql(const TLigneEcrite& l) {
    // Size estimate of 3 bytes per UTF-16 unit, plus 64 bytes. Example: table 7, key 5, label 20
    // and values 300 characters give 3 × 332 + 64 = 1060 bytes.
    return 3 * (l.table.size() + l.cle.size() + l.libelle.size() + l.valeurs.size()) + 64;
}

void ecrireMySql(TCConnexion& connexion, const QVariantList& auteur,
                 const QList<TLigneEcrite>& lignes) {
    // Set once per call before any INSERT, because the multi-row statements read the author from
    // these variables.
    QSqlQuery& variables =
        connexion.Preparer(QStringLiteral("SET @tav_medecin = ?, @tav_utilisateur = ?, "
                                          "@tav_poste = ?, @tav_ecran = ?"));
    for (int i = 0; i < auteur.size(); ++i)
        variables.bindValue(i, auteur.at(i));
    connexion.Executer(variables);
    for (qsizetype debut = 0; debut < lignes.size();) {
        // A batch starts with one row and grows while it stays under 200 rows and 512 KB by the
        // estimate; the first row is always taken, even when it alone passes the limit. With
        // 1060-byte rows a batch reaches 200 rows.
        qsizetype fin = debut + 1, octets = octetsMySql(lignes.at(debut));
        while (fin < lignes.size() && fin - debut < kLignesParInsert &&
               octets + octetsMySql(lignes.at(fin)) <= kOctetsParInsert)
            octets += octetsMySql(lignes.at(fin++));
        // A batch of one uses the single-row INSERT, which binds the author directly.
        if (fin - debut == 1) {
            ecrireLigne(connexion, auteur, lignes.at(debut++));
            continue;
        }
        QSqlQuery& q = connexion.Preparer(texteInsertMySql(fin - debut));
        int i = 0;
        // debut advances as rows are bound, so the outer loop resumes after this batch.
        for (; debut < fin; ++debut)
            lierLigne(q, i, lignes.at(debut));
        connexion.Executer(q);
    }
}

// Firebird: one EXECUTE BLOCK per batch. Its parameters share Firebird 3's 64 KB message: the
// texts are parameters of their own length (rounded up, so that few statements differ) rather
// than of their columns', and "valeurs" goes as text that the server turns into its blob, not as
// a blob the client would make row by row. A text too long for a parameter goes alone.
constexpr int kOctetsParBloc = 32000;
// ecrireFirebird rounds every row count down to a power of two, so blocks hold 2, 4, 8, 16, 32 or
// 64 rows.
constexpr qsizetype kLignesParBloc = 64;
constexpr int kTexteParametreMax = 8191; // VARCHAR in UTF8: 32,765 bytes

// The lengths, in characters, of a block's text parameters.
struct TGabarit {
    int table = 0, cle = 0, libelle = 0, valeurs = 0;
    // 4 bytes per declared character plus 48. Example: table 16, key 16, libelle 32 and valeurs
    // 512 give 4 × 576 + 48 = 2352 bytes.
    int octets() const { return 4 * (table + cle + libelle + valeurs) + 48; }
};

int longueurParametre(qsizetype n, int plafond) {
    // Rounds a length up to a power of two, at least 16 and at most the column's size. 0 or 5
    // gives 16, 40 gives 64, and a 200-character label gives 256 capped to 255, so few distinct
    // statement texts arise.
    return std::min(plafond, std::max(16, int(std::bit_ceil(quint32(n)))));
}

TGabarit gabarit(const TLigneEcrite& l) {
    return {longueurParametre(l.table.size(), 63), longueurParametre(l.cle.size(), 100),
            longueurParametre(l.libelle.size(), 255),
            longueurParametre(l.valeurs.size(), kTexteParametreMax)};
}

TGabarit englobant(const TGabarit& a, const TGabarit& b) {
    return {std::max(a.table, b.table), std::max(a.cle, b.cle), std::max(a.libelle, b.libelle),
            std::max(a.valeurs, b.valeurs)};
}

QString texteBloc(qsizetype lignes, const TGabarit& g) {
    // Each parameter is bound by position (?) and used by name in the body. The author parameters
    // take their columns' types; the texts take the gabarit's widths, declared UTF8 like the
    // history's columns.
    QString parametres = QStringLiteral(
        "m TYPE OF COLUMN TAV_HISTORIQUE.code_medecin = ?, u TYPE OF COLUMN "
        "TAV_HISTORIQUE.utilisateur = ?, p TYPE OF COLUMN TAV_HISTORIQUE.poste = ?, e TYPE OF "
        "COLUMN TAV_HISTORIQUE.ecran = ?");
    QString corps;
    for (qsizetype i = 0; i < lignes; ++i) {
        parametres +=
            QStringLiteral(", o%1 TYPE OF COLUMN TAV_HISTORIQUE.operation = ?, t%1 VARCHAR(%2) "
                           "CHARACTER SET UTF8 = ?, c%1 VARCHAR(%3) CHARACTER SET UTF8 = ?, l%1 "
                           "VARCHAR(%4) CHARACTER SET UTF8 = ?, v%1 VARCHAR(%5) CHARACTER SET UTF8 "
                           "= ?")
                .arg(i)
                .arg(g.table)
                .arg(g.cle)
                .arg(g.libelle)
                .arg(g.valeurs);
        // One INSERT per row inside the block, each taking its key from the generator and sharing
        // the four author parameters.
        corps += QStringLiteral("INSERT INTO TAV_HISTORIQUE (code_historique, code_medecin, "
                                "utilisateur, poste, ecran, operation, nom_table, cle, libelle, "
                                "valeurs) VALUES (GEN_ID(GTAV_HISTORIQUE, 1), :m, :u, :p, :e, "
                                ":o%1, :t%1, :c%1, :l%1, :v%1);\n")
                     .arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK (") + parametres + QStringLiteral(") AS BEGIN\n") + corps +
           QStringLiteral("END");
}

void ecrireFirebird(TCConnexion& connexion, const QVariantList& auteur,
                    const QList<TLigneEcrite>& lignes) {
    // The statements by their shape, made once each.
    std::map<std::array<qsizetype, 5>, QString> textes;
    // A values text over 8191 characters does not fit a VARCHAR parameter: such a row never joins
    // a block and is written through the single-row INSERT.
    const auto seule = [](const TLigneEcrite& l) { return l.valeurs.size() > kTexteParametreMax; };
    for (qsizetype debut = 0; debut < lignes.size();) {
        // The block grows row by row, widening each parameter length to the largest so far. It
        // stops at 64 rows, at a row that must go alone, or when (rows + 1) times the widened size
        // would pass 32000 − 1100 bytes.
        TGabarit g = gabarit(lignes.at(debut));
        qsizetype n = 1;
        while (!seule(lignes.at(debut)) && debut + n < lignes.size() && n < kLignesParBloc &&
               !seule(lignes.at(debut + n))) {
            const TGabarit plus = englobant(g, gabarit(lignes.at(debut + n)));
            if ((n + 1) * plus.octets() > kOctetsParBloc - 1100)
                break;
            g = plus;
            ++n;
        }
        // Rounding down keeps the number of block shapes small. With rows of 2352 bytes the loop
        // reaches 13 rows, since 14 × 2352 = 32928 > 30900; the block takes 8 and leaves the other
        // 5 for the next pass, with widths that still cover them.
        n = qsizetype(std::bit_floor(quint64(n)));
        // A group that did not reach two rows goes through the single-row INSERT.
        if (n == 1) {
            ecrireLigne(connexion, auteur, lignes.at(debut++));
            continue;
        }
        // Keyed by row count and the four lengths, so each shape's text is built once per call;
        // the map lives only for this call.
        QString& texte = textes[{n, g.table, g.cle, g.libelle, g.valeurs}];
        if (texte.isEmpty())
            texte = texteBloc(n, g);
        QSqlQuery& q = connexion.Preparer(texte);
        int i = 0;
        // The author takes parameters 0 to 3; each row's five follow from 4, matching texteBloc's
        // order m, u, p, e, then o0, t0, c0, l0, v0 and so on.
        for (const QVariant& a : auteur)
            q.bindValue(i++, a);
        for (const qsizetype fin = debut + n; debut < fin; ++debut)
            lierLigne(q, i, lignes.at(debut));
        connexion.Executer(q);
    }
}

} // namespace

void THistorique::ecrire(const TChangementHistorique& changement) {
    // A single change always uses the one-row INSERT, whatever the family.
    ecrireLigne(m_connexion, valeursAuteur(m_auteur, ecran()), ligneEcrite(changement));
}

void THistorique::NoterTous(const QList<TChangementHistorique>& changements) {
    // An empty list writes nothing and opens no transaction.
    if (!Actif() || Suspendu() || changements.isEmpty())
        return;
    if (m_connexion.DansTransaction()) {
        ecrireTous(changements);
        return;
    }
    const int ticket = m_connexion.StartTransaction(QStringLiteral("THistorique.NoterTous"));
    try {
        ecrireTous(changements);
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
}

void THistorique::ecrireTous(const QList<TChangementHistorique>& changements) {
    // Each row is truncated and serialised once before batching, and the author and screen are
    // read once, so every row of the call carries the same ones.
    QList<TLigneEcrite> lignes;
    lignes.reserve(changements.size());
    for (const TChangementHistorique& c : changements)
        lignes << ligneEcrite(c);
    const QVariantList auteur = valeursAuteur(m_auteur, ecran());
    // Any family other than Firebird takes the MySQL path.
    if (m_connexion.famille() == TCConnexion::Famille::Firebird) {
        ecrireFirebird(m_connexion, auteur, lignes);
        return;
    }
    ecrireMySql(m_connexion, auteur, lignes);
}

THistorique::Suspension::Suspension(THistorique& historique) : m_historique(historique) {
    // A counter, so suspensions nest: each destructor undoes exactly one increment.
    ++m_historique.m_suspensions;
}

THistorique::Suspension::~Suspension() {
    --m_historique.m_suspensions;
}
