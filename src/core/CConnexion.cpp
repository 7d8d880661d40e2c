/*
 * Wraps one named Qt SQL connection to a Firebird or MySQL server. It covers setup from
 * TCCnxParam, connection with an optional interactive retry, row reading through TCRecordSet,
 * commands, catalogue checks, generators, and SQL fragments that differ by server family. Units of
 * work nest by depth. StartTransaction opens a server transaction only at depth 0 and returns the
 * new depth as a ticket. Commit and Rollback close down to that ticket, and only leaving the
 * outermost level commits or rolls back on the server, running the registered undo actions in
 * reverse on rollback. Server errors become French texts, with lock conflicts mapped to one fixed
 * message.
 */
#include "core/CConnexion.h"

#include "core/Application.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "core/Messages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>

#include <dlfcn.h>

namespace {
const QString kFirebird = QStringLiteral("firebird");
const QString kMySQL = QStringLiteral("mysql");
// A text too long for its column or that its character set cannot hold fails instead of being
// cut or turned into "?", on every table (STRICT_TRANS_TABLES spares MyISAM tables).
const QString kModeSqlStrict = QStringLiteral(
    "SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'");

QString texteErreur(const QSqlError& e) {
    return TexteErreurServeur(e);
}

// Table, column and generator names: plain SQL identifiers only ("$" for the Firebird system
// tables), never anything that could end or extend a statement.
bool identifiantValide(const QString& nom) {
    // Examples: "CLIENTS" and "RDB$RELATIONS" pass. "1A", "T-1", "a b" and any name over 63
    // characters do not.
    static const QRegularExpression motif(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,62}$"));
    return motif.match(nom).hasMatch();
}

int portOuDefaut(const QString& port, int defaut) {
    bool ok = false;
    // Blanks around the port are ignored. An empty or non-numeric port gives the default: " 3051 "
    // gives 3051, "abc" gives 3050 on Firebird.
    const int valeur = port.trimmed().toInt(&ok);
    return ok ? valeur : defaut;
}

// A failed statement, or on Firebird a statement whose automatic commit failed (exec() still
// returned true and the error is only in lastError()).
void verifierExecution(const QSqlQuery& q, bool ok) {
    if (!ok || q.lastError().type() != QSqlError::NoError)
        throw EErreur(texteErreur(q.lastError()));
}
} // namespace

// Shown for every recognised lock conflict, so the user is told to retry rather than shown the
// server's wording.
const QString TexteEnregistrementOccupe =
    QStringLiteral("Un enregistrement est en cours de modification sur un autre poste : "
                   "l'opération n'a pas pu être faite. Réessayez dans quelques instants.");

// MySQL: lock wait timeout (1205), deadlock (1213). Firebird reports a row whose lock it waited
// for in vain, or that another unit changed since this one began, as an update conflict.
QString TexteErreurServeur(const QSqlError& e) {
    // Qt gives this one as the server's text too.
    if (e.driverText() == QLatin1String("Driver not loaded"))
        return TexteErreurPilote(e);
    // Only MySQL's numeric codes are compared. Firebird conflicts are recognised by their wording
    // in the server text.
    const QString code = e.nativeErrorCode();
    const QString texte = e.databaseText();
    if (code == QLatin1String("1205") || code == QLatin1String("1213") ||
        texte.contains(QLatin1String("update conflicts with concurrent update")) ||
        texte.contains(QLatin1String("lock time-out on wait transaction")))
        return TexteEnregistrementOccupe;
    // The server's own words only: the driver's part ("Unable to execute query") is English
    // and says nothing the program's message does not already say.
    const QString t = texte.trimmed();
    // Only when the server gave no words does the driver's error type choose the message.
    if (!t.isEmpty())
        return t;
    return TexteErreurPilote(e);
}

// A failure the driver reports without a word from the server (no server reached, no driver).
QString TexteErreurPilote(const QSqlError& e) {
    if (e.driverText() == QLatin1String("Driver not loaded"))
        return QStringLiteral("Le pilote de cette base de données n'est pas installé sur ce "
                              "poste.");
    // NoError and UnknownError both fall through to the generic text below.
    switch (e.type()) {
    case QSqlError::ConnectionError:
        return QStringLiteral("La connexion à la base de données a échoué.");
    case QSqlError::StatementError:
        return QStringLiteral("L'instruction n'a pas pu être exécutée.");
    case QSqlError::TransactionError:
        return QStringLiteral("La transaction a échoué.");
    case QSqlError::NoError:
    case QSqlError::UnknownError:
        break;
    }
    return QStringLiteral("Erreur inconnue du serveur.");
}

// --- Lock waits -------------------------------------------------------------------------------

namespace {
// The lock wait in seconds, one value for the whole process. It is read by the exported
// transaction start and by ouvrir for MySQL sessions.
std::atomic<int> g_delaiVerrou{TCConnexion::DelaiVerrouDefaut};
} // namespace

void TCConnexion::DefinirDelaiVerrou(int secondes) {
    // Negative values become 0, which turns the lock time-out off for both families. A change
    // reaches a MySQL session only when ouvrir next opens one.
    g_delaiVerrou = std::max(0, secondes);
}

int TCConnexion::DelaiVerrou() {
    return g_delaiVerrou;
}

// Qt 6.4's Firebird driver starts every transaction (its own and those of single statements)
// with no parameter block, which means waiting for a locked row without limit, and lets no
// connect option change it. The program provides the client library's entry point itself
// (exported from the executable, it comes before the library the driver loads): a transaction
// started without parameters gets the server's defaults (write, wait, concurrency) plus the
// lock time-out; any other call goes through unchanged.
extern "C" {
using IscStatut = intptr_t;
using IscHandle = unsigned int;
using IscDemarrer = IscStatut (*)(IscStatut*, IscHandle*, short, ...);

__attribute__((visibility("default"))) IscStatut
isc_start_transaction(IscStatut* statut, IscHandle* transaction, short nombre, ...) {
    // Resolved once, on the first call, from the client library already loaded by the driver;
    // RTLD_NOLOAD never loads it. A null result stays null for the rest of the process.
    static const IscDemarrer reelle = [] {
        void* bibliotheque = dlopen("libfbclient.so.2", RTLD_LAZY | RTLD_NOLOAD);
        return bibliotheque
                   ? reinterpret_cast<IscDemarrer>(dlsym(bibliotheque, "isc_start_transaction"))
                   : nullptr;
    }();
    // Each database in the call comes as three variadic arguments: handle, parameter-block length,
    // and parameter block.
    struct Base {
        IscHandle* base;
        int longueur;
        const char* parametres;
    } bases[2] = {};
    va_list arguments;
    va_start(arguments, nombre);
    // At most two databases are read. A call with any other count is refused just below, before
    // anything is passed on.
    for (int i = 0; i < nombre && i < 2; ++i) {
        bases[i].base = va_arg(arguments, IscHandle*);
        bases[i].longueur = va_arg(arguments, int);
        bases[i].parametres = va_arg(arguments, const char*);
    }
    va_end(arguments);
    // The call is refused without reaching the server when the real entry point is missing or the
    // database count is not 1 or 2.
    if (!reelle || nombre < 1 || nombre > 2) {
        // isc_bad_tpb_form: the call could not be passed on.
        statut[0] = 1;
        statut[1] = 335544379;
        statut[2] = 0;
        return statut[1];
    }
    // The delay goes in as four bytes, least significant first: 10 seconds gives 10, 0, 0, 0.
    const quint32 delai = static_cast<quint32>(g_delaiVerrou.load());
    // isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait, then
    // isc_tpb_lock_timeout with its 4-byte little-endian value.
    const char avecDelai[] = {3,
                              9,
                              2,
                              6,
                              21,
                              4,
                              static_cast<char>(delai & 0xff),
                              static_cast<char>((delai >> 8) & 0xff),
                              static_cast<char>((delai >> 16) & 0xff),
                              static_cast<char>((delai >> 24) & 0xff)};
    // Only a database passed with an empty block gets the built block. A caller's own block is
    // passed through untouched, and a delay of 0 changes nothing.
    for (int i = 0; i < nombre; ++i)
        if (bases[i].longueur == 0 && delai > 0) {
            bases[i].longueur = sizeof avecDelai;
            bases[i].parametres = avecDelai;
        }
    // The real function is variadic too, so the count chooses the shape of the forwarded call.
    if (nombre == 1)
        return reelle(statut, transaction, 1, bases[0].base, bases[0].longueur,
                      bases[0].parametres);
    return reelle(statut, transaction, 2, bases[0].base, bases[0].longueur, bases[0].parametres,
                  bases[1].base, bases[1].longueur, bases[1].parametres);
}
}

// Names may be given with or without the leading colon: "id" and ":id" bind the same placeholder.
void LierParametres(QSqlQuery& requete, const TParametres& parametres) {
    for (const auto& [nom, valeur] : parametres)
        requete.bindValue(nom.startsWith(QLatin1Char(':')) ? nom : QLatin1Char(':') + nom, valeur);
}

// --- TCRecordSet ------------------------------------------------------------------------------

TCRecordSet::TCRecordSet(QSqlQuery requete) : m_requete(std::move(requete)) {
    // Column names are kept as the driver gives them for lookups, and trimmed and lower-cased as
    // the keys of Ligne. The value cache starts with every column marked unread.
    const QSqlRecord rec = m_requete.record();
    m_colonnes.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        m_colonnes.append(rec.fieldName(i));
        m_nomsLigne.append(m_colonnes.last().trimmed().toLower());
    }
    m_valeurs.resize(static_cast<size_t>(m_colonnes.size()));
    m_valeursLues.assign(m_valeurs.size(), false);
}

// Each column is fetched from the query at most once per row, and Next resets the flags. Callers
// pass a position already known to be in range; it is not checked here.
const QVariant& TCRecordSet::valeurEn(int i) const {
    const auto n = static_cast<size_t>(i);
    if (!m_valeursLues[n]) {
        m_valeurs[n] = m_requete.value(i);
        m_valeursLues[n] = true;
    }
    return m_valeurs[n];
}

QHash<QString, QVariant> TCRecordSet::Ligne() const {
    return LigneBrute().Hash();
}

TLigneBrute TCRecordSet::LigneBrute() const {
    // Reads every column of the current row through the cache, so later single-column reads on
    // this row cost nothing.
    TLigneBrute ligne{m_nomsLigne, {}};
    ligne.valeurs.reserve(m_colonnes.size());
    for (int i = 0; i < m_colonnes.size(); ++i)
        ligne.valeurs.append(valeurEn(i));
    return ligne;
}

QHash<QString, QVariant> TLigneBrute::Hash() const {
    QHash<QString, QVariant> ligne;
    ligne.reserve(noms.size());
    // value(i) gives an invalid QVariant for a name without a value. When two columns share a
    // lower-cased name, the later one wins.
    for (int i = 0; i < noms.size(); ++i)
        ligne.insert(noms[i], valeurs.value(i));
    return ligne;
}

void TCRecordSet::Next() {
    // Once the end is reached, the query is not advanced again.
    if (m_eof)
        return;
    m_eof = !m_requete.next();
    // Marks the cache stale, so the values of the new row are read only on demand.
    std::fill(m_valeursLues.begin(), m_valeursLues.end(), false);
}

// Looks for an exact name first, then for the first column equal to it ignoring case. The result
// is remembered per asked name, -1 included, so a missing column is searched only once.
int TCRecordSet::position(const QString& colonne) const {
    const auto connue = m_positions.constFind(colonne);
    if (connue != m_positions.constEnd())
        return *connue;
    int i = m_colonnes.indexOf(colonne);
    for (int j = 0; i < 0 && j < m_colonnes.size(); ++j)
        if (m_colonnes[j].compare(colonne, Qt::CaseInsensitive) == 0)
            i = j;
    m_positions.insert(colonne, i);
    return i;
}

// Unlike position, a missing column raises here, naming the column in the message.
int TCRecordSet::indice(const QString& colonne) const {
    const int i = position(colonne);
    if (i < 0)
        throw EErreur(QStringLiteral("La colonne ") + colonne +
                      QStringLiteral(" ne fait pas partie du résultat de la requête."));
    return i;
}

QVariant TCRecordSet::Valeur(const QString& colonne) const {
    return valeurEn(indice(colonne));
}

bool TCRecordSet::IsNull(const QString& colonne) const {
    // Asks the query directly rather than the cache, so it holds for the current row even before
    // any value is read.
    return m_requete.isNull(indice(colonne));
}

int TCRecordSet::AsInteger(const QString& colonne) const {
    return Valeur(colonne).toInt();
}

QString TCRecordSet::AsString(const QString& colonne) const {
    return texte(valeurEn(indice(colonne)));
}

// Text blobs may come back as bytes, in the connection's character set (UTF-8).
QString TCRecordSet::texte(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// The column's position when it is in the result and not NULL, else -1.
int TCRecordSet::positionNonNulle(const QString& colonne) const {
    const int i = position(colonne);
    return i >= 0 && !m_requete.isNull(i) ? i : -1;
}

int TCRecordSet::AsIntegerOu(const QString& colonne, int siNull) const {
    const int i = positionNonNulle(colonne);
    return i >= 0 ? valeurEn(i).toInt() : siNull;
}

QString TCRecordSet::AsStringOu(const QString& colonne, const QString& siNull) const {
    const int i = positionNonNulle(colonne);
    return i >= 0 ? texte(valeurEn(i)) : siNull;
}

const QList<int>& TCRecordSet::Positions(const QStringList& colonnes) const {
    // The plan is rebuilt only when a list with different storage is passed. Passing the same
    // QStringList on every row reuses it, so column positions are resolved once per result for
    // AsIntegerEn and AsStringEn.
    if (m_listePlan != colonnes.constData()) {
        m_plan.clear();
        for (const QString& c : colonnes)
            m_plan.append(position(c));
        m_listePlan = colonnes.constData();
    }
    return m_plan;
}

int TCRecordSet::AsIntegerEn(int position, int siNull) const {
    // A position of -1 from Positions (a missing column) gives siNull, as does a NULL value.
    if (position < 0)
        return siNull;
    const QVariant& v = valeurEn(position);
    return v.isNull() ? siNull : v.toInt();
}

QString TCRecordSet::AsStringEn(int position, const QString& siNull) const {
    if (position < 0)
        return siNull;
    const QVariant& v = valeurEn(position);
    return v.isNull() ? siNull : texte(v);
}

double TCRecordSet::AsFloatOu(const QString& colonne, double siNull) const {
    const int i = positionNonNulle(colonne);
    return i >= 0 ? valeurEn(i).toDouble() : siNull;
}

double TCRecordSet::AsFloat(const QString& colonne) const {
    return Valeur(colonne).toDouble();
}

QDateTime TCRecordSet::AsDateTime(const QString& colonne) const {
    return Valeur(colonne).toDateTime();
}

// --- Creation and connection ------------------------------------------------------------------

TCConnexion::TCConnexion()
    : m_params(std::make_unique<TCCnxParam>()),
      m_nomConnexion(QStringLiteral("tavadmin-") + QUuid::createUuid().toString(QUuid::Id128)),
      m_historique(std::make_unique<THistorique>(*this)) {}

// The prepared queries and the command go before the database is closed. The member handle is
// reset before removeDatabase, because Qt removes a named connection cleanly only when no handle
// still uses it.
TCConnexion::~TCConnexion() {
    m_params.reset();
    oublierPreparees();
    m_commande.reset();
    if (m_base.isValid()) {
        m_base.close();
        m_base = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nomConnexion);
    }
}

// Rebuilds the driver connection from the current parameters. It disconnects and drops any earlier
// named connection; with an unknown server type it leaves none, and Connecter then reports the
// type as wrong.
void TCConnexion::Parametrer() {
    m_historique->Oublier();
    const QString type = m_params->TypeServeur();
    QString pilote;
    m_port = 0;
    m_famille = Famille::Aucune;
    m_protocole.clear();
    if (type == kFirebird) {
        m_famille = Famille::Firebird;
        m_protocole = QStringLiteral("firebird-2.0");
        m_port = portOuDefaut(m_params->Port, 3050);
        pilote = QStringLiteral("QIBASE");
    } else if (type == kMySQL) {
        m_famille = Famille::MySQL;
        m_protocole = QStringLiteral("mysql-4.0");
        m_port = portOuDefaut(m_params->Port, 3306);
        pilote = QStringLiteral("QMYSQL");
    }
    // A Protocol from the parameters replaces the family default, even when the type is unknown.
    if (!m_params->Protocol.isEmpty())
        m_protocole = m_params->Protocol;

    Deconnecter();
    // The cached column lists belong to the database being dropped.
    m_colonnes.clear();
    if (m_base.isValid()) {
        m_base = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nomConnexion);
    }
    if (pilote.isEmpty())
        return;
    m_base = QSqlDatabase::addDatabase(pilote, m_nomConnexion);
    QString hote = m_params->Host.trimmed();
    // To the MySQL client "localhost" means its default socket, not the network.
    if (m_famille == Famille::MySQL &&
        hote.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        hote = QStringLiteral("127.0.0.1");
    // Firebird without a host opens the file with the embedded engine.
    if (!hote.isEmpty()) {
        m_base.setHostName(hote);
        m_base.setPort(m_port);
    }
    m_base.setDatabaseName(m_params->DataBaseName);
    m_base.setUserName(m_params->Login);
    m_base.setPassword(m_params->PassWord);
    // Ten seconds bound each connection attempt, on MySQL only.
    if (m_famille == Famille::MySQL)
        m_base.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
}

// A non-interactive run tries once. An interactive one asks after each failure and loops for as
// long as the user answers yes.
bool TCConnexion::Connecter(bool interactif) {
    for (;;) {
        if (!m_base.isValid())
            m_dernierMessage = QStringLiteral("Le type de serveur est incorrect ou manquant.");
        else if (m_base.isOpen() || ouvrir())
            break;
        if (!interactif)
            break;
        const QString question =
            QStringLiteral("Impossible de se connecter à la base de donnée.\r\n"
                           "Vérifiez que le serveur et votre réseau sont bien en service\r\n"
                           "ou vérifiez vos paramètres de connexions.\r\n\r\n"
                           "Dernier message du serveur : \r\n") +
            m_dernierMessage + QStringLiteral("\r\n\r\nVoulez-vous retentez la connexion ?");
        if (QuestionReprise(nullptr, question, TitreApp,
                            MsgFlag::OuiNon | MsgFlag::Rien | MsgFlag::Avertissement) !=
            MsgResultat::Oui)
            break;
    }
    // On success a fresh shared command query is built on the open connection.
    if (EstConnecte())
        m_commande = std::make_unique<QSqlQuery>(m_base);
    return EstConnecte();
}

bool TCConnexion::EstConnecte() const {
    return m_base.isValid() && m_base.isOpen();
}

void TCConnexion::Deconnecter() {
    m_historique->Oublier();
    // A unit still open is lost with the connection: its rows roll back, and so do the keys and
    // states its undo actions give back to the items.
    if (m_profondeur > 0)
        annulerUnite();
    // Reset after annulerUnite, so the state is clean even when no unit was open.
    m_profondeur = 0;
    m_annulee = false;
    m_retourArriere.clear();
    oublierPreparees();
    m_commande.reset();
    if (m_base.isValid())
        m_base.close();
}

// Closes and reopens the same connection for ouvrirAvecReprise's retry. A failed reopen leaves no
// command query, and Commande builds one again on demand.
void TCConnexion::reconnecter() {
    oublierPreparees();
    m_commande.reset();
    m_colonnes.clear();
    // A run that is ending (a signal closed the connection) writes nothing more.
    if (!m_base.isValid() || Application::arretDemande())
        return;
    m_base.close();
    if (ouvrir())
        m_commande = std::make_unique<QSqlQuery>(m_base);
}

// Opens the driver connection and prepares its session; on failure the connection stays closed
// and the reason is the last server message.
bool TCConnexion::ouvrir() {
    if (!m_base.open()) {
        m_dernierMessage = texteErreur(m_base.lastError());
        return false;
    }
    if (m_famille != Famille::MySQL)
        return true;
    // On MySQL each new session is made strict and, when a delay is set, given the lock wait in
    // the same SET, e.g. "..., SESSION innodb_lock_wait_timeout = 10".
    QSqlQuery q(m_base);
    QString session = kModeSqlStrict;
    if (DelaiVerrou() > 0)
        session += QStringLiteral(", SESSION innodb_lock_wait_timeout = ") +
                   QString::number(DelaiVerrou());
    if (q.exec(session))
        return true;
    m_dernierMessage = texteErreur(q.lastError());
    // The query is released before the close, so no statement still holds the connection.
    q = QSqlQuery();
    m_base.close();
    return false;
}

// --- Reading ----------------------------------------------------------------------------------

QString TCConnexion::AvecLimite(const QString& sql, int maxRows) {
    // Zero or less leaves the text unchanged. With 50, MySQL gets " LIMIT 50" appended, while
    // Firebird's "select a from t" becomes "SELECT FIRST 50 a from t"; any text before the first
    // SELECT is dropped.
    if (maxRows <= 0)
        return sql;
    const QString nombre = QString::number(maxRows);
    if (m_famille != Famille::Firebird)
        return sql + QStringLiteral(" LIMIT ") + nombre;
    const int p = sql.indexOf(QLatin1String("SELECT"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return sql;
    return QStringLiteral("SELECT ") + m_params->MotLimite() + QLatin1Char(' ') + nombre +
           sql.mid(p + 6);
}

// Forward-only, because TCRecordSet only moves on. An empty result without error returns false and
// leaves rs empty. Otherwise rs starts on the first row.
bool TCConnexion::tenterOuverture(const QString& sql, const TParametres& parametres,
                                  std::unique_ptr<TCRecordSet>& rs) {
    QSqlQuery q(m_base);
    q.setForwardOnly(true);
    bool ok;
    if (parametres.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            LierParametres(q, parametres);
            ok = q.exec();
        }
    }
    verifierExecution(q, ok);
    // The first row is fetched here, so an empty result is told apart from an error raised while
    // fetching.
    if (!q.next()) {
        if (q.lastError().type() != QSqlError::NoError)
            throw EErreur(texteErreur(q.lastError()));
        return false;
    }
    rs = std::make_unique<TCRecordSet>(std::move(q));
    return true;
}

// One automatic retry after a reconnection, but only outside a unit of work: inside one the
// server has already dropped the unit's earlier statements with the lost connection.
bool TCConnexion::ouvrirAvecReprise(const QString& sql, const TParametres& parametres,
                                    std::unique_ptr<TCRecordSet>& rs) {
    QString premier;
    try {
        return tenterOuverture(sql, parametres, rs);
    } catch (const EErreur& e) {
        premier = e.message();
    }
    if (DansTransaction())
        throw EErreur(premier);
    // The cursor shows the SQL wait and pending events are handled, then the retry waits half a
    // second before reconnecting.
    if (m_curseur)
        m_curseur->AttenteSql();
    QCoreApplication::processEvents();
    QThread::msleep(500);
    reconnecter();
    try {
        return tenterOuverture(sql, parametres, rs);
    } catch (const EErreur& e) {
        // Both messages are kept, the first failure's above the retry's.
        throw EErreur(premier + QStringLiteral("\r\n") + e.message());
    }
}

bool TCConnexion::OpenRecordSet(const QString& sql, std::unique_ptr<TCRecordSet>& rs, int maxRows,
                                const TParametres& parametres) {
    // rs is emptied first, and the cursor shape held on entry is put back on every way out, a
    // throw included.
    rs.reset();
    const int curseur = m_curseur ? m_curseur->Lire() : 0;
    const auto restaurer = qScopeGuard([this, curseur] {
        if (m_curseur)
            m_curseur->Definir(curseur);
    });
    try {
        return ouvrirAvecReprise(AvecLimite(sql, maxRows), parametres, rs);
    } catch (const EErreur& e) {
        // The error is shown and then raised again, so callers still see the failure after the
        // message box.
        rs.reset();
        MessageApp(nullptr, QStringLiteral("Erreur interne OpenRecordSet  : \r\n") + e.message(),
                   TitreApp, MsgFlag::Ok);
        throw;
    }
}

// Both names must match the identifier pattern and the live column list, so only an existing table
// and column reach the SQL text. The column is compared lower-cased, as ColonnesTable stores it.
void TCConnexion::verifierIdentifiants(const QString& table, const QString& colonne) {
    if (!identifiantValide(table) || ColonnesTable(table).isEmpty())
        throw EErreur(QStringLiteral("La table « ") + table +
                      QStringLiteral(" » n'existe pas dans la base de données."));
    if (!identifiantValide(colonne) || !ColonnesTable(table).contains(colonne.toLower()))
        throw EErreur(QStringLiteral("La colonne « ") + colonne +
                      QStringLiteral(" » n'existe pas dans la table « ") + table +
                      QStringLiteral(" »."));
}

// The value is always bound as a parameter, never written into the text.
bool TCConnexion::OpenRecordSetWhere(const QString& table, const QString& colonne,
                                     const QVariant& valeur, std::unique_ptr<TCRecordSet>& rs) {
    rs.reset();
    verifierIdentifiants(table, colonne);
    try {
        return OpenRecordSet(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                                 colonne + QStringLiteral(" = :valeur"),
                             rs, 0, {{QStringLiteral("valeur"), valeur}});
    } catch (...) {
        rs.reset();
        throw;
    }
}

// A lookup joins the caller's unit when there is one; alone, its single SELECT needs no
// bracket, and keeps the automatic retry of OpenRecordSet.
template <typename Lecture>
bool TCConnexion::lookup(const QString& sql, const TParametres& parametres,
                         const QString& emplacement, Lecture lire) {
    const bool joindre = DansTransaction();
    // Inside a unit the lookup takes a nested ticket, so a failure marks the whole unit for
    // rollback at its end.
    const int ticket = joindre ? StartTransaction() : 0;
    try {
        std::unique_ptr<TCRecordSet> rs;
        if (OpenRecordSet(sql, rs, 0, parametres))
            lire(*rs);
        if (joindre)
            Commit(ticket);
        return true;
    } catch (const EErreur& e) {
        if (joindre)
            Rollback(ticket);
        // The error is shown and swallowed. The caller then keeps its starting value (0, or an
        // empty text), the same as when no row is found.
        ErreurApp(nullptr,
                  QStringLiteral("Erreur d'execution de la requête.\r\nDétails : ") + e.message(),
                  emplacement, false);
        return false;
    }
}

int TCConnexion::lookupInt(const QString& colonne, const QString& table, const QString& condition,
                           const TParametres& parametres) {
    int valeur = 0;
    // The alias lets AsInteger find the column whatever expression was given. Only the first row
    // is read.
    lookup(QStringLiteral("SELECT ") + colonne + QStringLiteral(" as lookupInt FROM ") + table +
               QStringLiteral(" WHERE ") + condition,
           parametres, QStringLiteral("TCConnexion.lookupInt"),
           [&valeur](TCRecordSet& rs) { valeur = rs.AsInteger(QStringLiteral("lookupInt")); });
    return valeur;
}

void TCConnexion::lookupString(const QString& colonne, const QString& table,
                               const QString& condition, QString& valeur,
                               const TParametres& parametres) {
    valeur.clear();
    lookup(QStringLiteral("SELECT ") + colonne + QStringLiteral(" as lookupString FROM ") + table +
               QStringLiteral(" WHERE ") + condition,
           parametres, QStringLiteral("TCConnexion.lookupString"),
           [&valeur](TCRecordSet& rs) { valeur = rs.AsString(QStringLiteral("lookupString")); });
}

// --- Commands ---------------------------------------------------------------------------------

QSqlQuery& TCConnexion::Commande() {
    // Built on demand, so commands still work after a failed reconnect left none.
    if (!m_commande)
        m_commande = std::make_unique<QSqlQuery>(m_base);
    return *m_commande;
}

int TCConnexion::LignesAffectees() const {
    // Reports on the last query run through Executer or Execute, else on the shared command, and
    // -1 when there is neither.
    const QSqlQuery* q = m_derniere ? m_derniere : m_commande.get();
    return q ? q->numRowsAffected() : -1;
}

void TCConnexion::ExecuterCommande() {
    Executer(Commande());
}

// Outside a unit, the shared command is prepared again on each call. Inside one, each distinct
// text gets its own prepared query, kept until the unit ends, so a repeated statement is prepared
// once. The returned reference stays valid only until oublierPreparees.
QSqlQuery& TCConnexion::Preparer(const QString& texte) {
    if (m_profondeur == 0) {
        QSqlQuery& q = Commande();
        if (!q.prepare(texte))
            throw EErreur(texteErreur(q.lastError()));
        return q;
    }
    const auto trouvee = m_preparees.find(texte);
    if (trouvee != m_preparees.end())
        return *trouvee->second;
    auto q = std::make_unique<QSqlQuery>(m_base);
    q->setForwardOnly(true);
    if (!q->prepare(texte))
        throw EErreur(texteErreur(q->lastError()));
    return *m_preparees.emplace(texte, std::move(q)).first->second;
}

void TCConnexion::Executer(QSqlQuery& requete) {
    // Recorded before the run, so LignesAffectees follows this query even when it fails.
    m_derniere = &requete;
    verifierExecution(requete, requete.exec());
}

void TCConnexion::oublierPreparees() {
    // m_derniere may point into the map, so it is cleared along with it.
    m_derniere = nullptr;
    m_preparees.clear();
}

// With avecTransaction the statement gets its own bracket. Inside a caller's unit that bracket
// only changes the depth, and a failure marks the whole unit for rollback.
void TCConnexion::Execute(const QString& sql, bool avecTransaction, const TParametres& parametres) {
    const int ticket =
        avecTransaction ? StartTransaction(QStringLiteral("TCConnexion.Execute")) : 0;
    try {
        QSqlQuery& q = Commande();
        m_derniere = &q;
        if (parametres.isEmpty()) {
            verifierExecution(q, q.exec(sql));
        } else {
            // Prepared on the shared command and run through Executer, which records it for
            // LignesAffectees again.
            verifierExecution(q, q.prepare(sql));
            LierParametres(q, parametres);
            ExecuterCommande();
        }
        if (avecTransaction)
            Commit(ticket);
    } catch (...) {
        if (avecTransaction)
            Rollback(ticket);
        throw;
    }
}

// --- Metadata ---------------------------------------------------------------------------------

void TCConnexion::verifierConnecte(const QString& emplacement) const {
    if (!EstConnecte())
        RaiseErreur(QStringLiteral("Pas de connexion en cours"), emplacement);
}

bool TCConnexion::TableExist(const QString& nom) {
    verifierConnecte(QStringLiteral("TCConnexion.TableExist"));
    // The catalogue is asked every time; the column lists are this object's own cache.
    m_colonnes.clear();
    const QString nomMajuscule = nom.trimmed().toUpper();
    // On MySQL only base tables of the current database count, compared by upper-cased name.
    if (m_famille != Famille::Firebird)
        return compterTables(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                            "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE "
                                            "TABLE' AND UPPER(TABLE_NAME) = ?"),
                             nomMajuscule) > 0;
    // A user table (not a view, not one of the server's own), whatever the case of its name.
    // Names created without quotes are stored in capitals: the catalogue's index finds them,
    // and only a name it does not know is compared without regard to case.
    const QString table =
        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND ");
    return compterTables(table + QStringLiteral("RDB$RELATION_NAME = ?"), nomMajuscule) > 0 ||
           compterTables(table + QStringLiteral("UPPER(TRIM(RDB$RELATION_NAME)) = ?"),
                         nomMajuscule) > 0;
}

// A failure to prepare, run or fetch counts as 0, so TableExist answers false rather than raising.
int TCConnexion::compterTables(const QString& sql, const QString& nom) {
    QSqlQuery q(m_base);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return 0;
    q.addBindValue(nom);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

void TCConnexion::GetTableNames(QStringList& liste) {
    verifierConnecte(QStringLiteral("TCConnexion.GetTableNames"));
    const QStringList tables = m_base.tables(QSql::Tables);
    // Blank names are skipped and the others are trimmed. The list is appended to, never cleared.
    for (const QString& t : tables)
        if (!t.trimmed().isEmpty())
            liste.append(t.trimmed());
}

void TCConnexion::GetPrimaryKey(const QString& table, QString& colonne) {
    colonne.clear();
    if (!identifiantValide(table) || !EstConnecte())
        return;
    // The name is upper-cased for the catalogue. Only the first key column is returned, trimmed
    // and lower-cased, so a composite key gives just its first part.
    const QSqlIndex index = m_base.primaryIndex(table.toUpper());
    if (index.count() > 0)
        colonne = index.fieldName(0).trimmed().toLower();
}

// Cached per upper-cased table name until Parametrer, reconnecter or TableExist clears the cache.
// An empty result (unknown table, no connection) is not cached, so it is asked for again next
// time.
QStringList TCConnexion::ColonnesTable(const QString& table) {
    const QString cle = table.toUpper();
    const auto trouve = m_colonnes.constFind(cle);
    if (trouve != m_colonnes.constEnd())
        return *trouve;
    if (!identifiantValide(table) || !EstConnecte())
        return {};
    const QSqlRecord rec = m_base.record(table);
    QStringList noms;
    for (int i = 0; i < rec.count(); ++i)
        noms.append(rec.fieldName(i).trimmed().toLower());
    if (!noms.isEmpty())
        m_colonnes.insert(cle, noms);
    return noms;
}

// --- Generators -------------------------------------------------------------------------------

bool TCConnexion::GenerateurExist(const QString& nom) {
    // Always false on MySQL. On Firebird it is true when RDB$GENERATORS has a row with the
    // upper-cased name.
    if (m_famille != Famille::Firebird)
        return false;
    std::unique_ptr<TCRecordSet> rs;
    return OpenRecordSetWhere(QStringLiteral("RDB$GENERATORS"),
                              QStringLiteral("RDB$GENERATOR_NAME"), nom.toUpper(), rs);
}

// Returns -1 on MySQL. On Firebird, GEN_ID adds pas to the generator and returns the new value.
// The number in each error message tells which stage raised it.
int TCConnexion::GenerateurGet(const QString& nom, int pas) {
    if (m_famille != Famille::Firebird)
        return -1;
    const QString emplacement = QStringLiteral("TCConnexion.GenerateurGet");
    const QString entete = QStringLiteral("Erreur %1 lors de la demande de générateur : ") + nom;
    if (!identifiantValide(nom))
        RaiseErreur(entete.arg(0) + QStringLiteral("\r\nNom de générateur incorrect."),
                    emplacement);
    QSqlQuery q(m_base);
    q.setForwardOnly(true);
    const bool ok = q.exec(QStringLiteral("SELECT GEN_ID( ") + nom + QStringLiteral(" , ") +
                           QString::number(pas) + QStringLiteral(" ) FROM RDB$DATABASE"));
    if (!ok || q.lastError().type() != QSqlError::NoError)
        RaiseErreur(entete.arg(0) + QStringLiteral("\r\n") + texteErreur(q.lastError()),
                    emplacement);
    if (!q.isActive())
        RaiseErreur(entete.arg(1), emplacement);
    int valeur = 0;
    try {
        if (!q.next())
            RaiseErreur(entete.arg(2), emplacement);
        const int i = q.record().indexOf(QStringLiteral("GEN_ID"));
        valeur = q.value(i < 0 ? 0 : i).toInt();
    } catch (const EErreur&) {
        RaiseErreur(entete.arg(3), emplacement);
    }
    q.finish();
    return valeur;
}

int TCConnexion::GenerateurFix(const QString& nom, int valeur) {
    if (m_famille != Famille::Firebird)
        return -1;
    QString erreur;
    try {
        if (!identifiantValide(nom))
            throw EErreur(QStringLiteral("Nom de générateur incorrect."));
        // Runs without a bracket of its own, so inside a caller's unit it is committed or rolled
        // back with that unit.
        Execute(QStringLiteral("SET GENERATOR  ") + nom + QStringLiteral(" TO ") +
                    QString::number(valeur),
                false);
        return valeur;
    } catch (const EErreur& e) {
        erreur = e.message();
    }
    RaiseErreur(QStringLiteral("Erreur dans GenerateurFix. ") + erreur,
                QStringLiteral("TCConnexion.GenerateurFix"));
}

// --- Units of work ----------------------------------------------------------------------------

int TCConnexion::StartTransaction(const QString& libelle) {
    Q_UNUSED(libelle);
    // Only the outermost call starts a server transaction and clears the cancel mark and the undo
    // actions. Three nested calls return tickets 1, 2 and 3.
    if (m_profondeur == 0) {
        if (!m_base.isValid() || !m_base.transaction())
            throw EErreur(QStringLiteral("Impossible de commencer la transaction.\r\nDétails : ") +
                          texteErreur(m_base.lastError()));
        m_annulee = false;
        m_retourArriere.clear();
    }
    return ++m_profondeur;
}

// The ticket is the bracket's depth: a ticket of a bracket already closed (for instance after
// an outermost Commit that raised) is ignored, one below the depth closes the inner brackets
// left open too.
void TCConnexion::Commit(int ticket) {
    if (ticket <= 0 || ticket > m_profondeur)
        return;
    // Example: ticket 2 at depth 3 leaves depth 1 and does nothing more. Only ticket 1 reaches the
    // server.
    m_profondeur = ticket - 1;
    if (m_profondeur > 0)
        return;
    // A rollback of any inner bracket marked the unit, so the outermost Commit rolls everything
    // back and raises instead.
    if (m_annulee) {
        annulerUnite();
        throw EErreur(QStringLiteral("La transaction a été annulée : une opération a échoué."));
    }
    oublierPreparees();
    if (m_base.commit()) {
        m_retourArriere.clear();
        return;
    }
    const QString details = texteErreur(m_base.lastError());
    // A failed commit rolls back and runs the undo actions before raising, so the items are put
    // back as they were.
    annulerUnite();
    throw EErreur(QStringLiteral("La validation de la transaction a échoué.\r\nDétails : ") +
                  details);
}

void TCConnexion::Rollback(int ticket) {
    if (ticket <= 0 || ticket > m_profondeur)
        return;
    // The mark stops the outer Commit from keeping the unit. The server rollback and the undo
    // actions happen only once the depth reaches 0.
    m_annulee = true;
    m_profondeur = ticket - 1;
    if (m_profondeur == 0)
        annulerUnite();
}

void TCConnexion::annulerUnite() {
    // The unit's state is reset before the undo actions run. The actions are moved out of the
    // member first, so they run once even if one of them touches the connection.
    m_profondeur = 0;
    m_annulee = false;
    oublierPreparees();
    if (m_base.isValid() && m_base.isOpen())
        m_base.rollback();
    std::vector<std::function<void()>> actions;
    actions.swap(m_retourArriere);
    // Newest first, the reverse of the order they were registered in.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // An undo action must not stop the others.
        }
    }
}

bool TCConnexion::DansTransaction() const {
    return m_profondeur > 0;
}

void TCConnexion::AuRetourArriere(std::function<void()> action) {
    // Outside a unit, or with an empty action, nothing is kept, since no rollback would ever run
    // it.
    if (m_profondeur > 0 && action)
        m_retourArriere.push_back(std::move(action));
}

void TCConnexion::CleAZeroAuRetourArriere(int& cle, const TGardeVie& garde) {
    // On rollback the key is set back to 0, through the wrapper that garde.proteger builds around
    // the action.
    AuRetourArriere(garde.proteger([&cle] { cle = 0; }));
}

// --- SQL fragments ----------------------------------------------------------------------------

QString TCConnexion::QuoteValue(const QString& valeur, bool avecQuotes) const {
    // Firebird doubles a quote and MySQL escapes it with a backslash: l'an becomes 'l''an' or
    // 'l\'an' with the quotes added.
    QString v = valeur;
    if (v.contains(QLatin1Char('\'')))
        v.replace(QStringLiteral("'"),
                  m_famille == Famille::Firebird ? QStringLiteral("''") : QStringLiteral("\\'"));
    return avecQuotes ? QLatin1Char('\'') + v + QLatin1Char('\'') : v;
}

// Both forms give a truth value for a WHERE clause: "(col IS NULL)" on Firebird, "ISNULL(col)" on
// MySQL.
QString TCConnexion::IsNullExpr(const QString& colonne) const {
    if (m_famille == Famille::Firebird)
        return QLatin1Char('(') + colonne + QStringLiteral(" IS NULL)");
    return QStringLiteral("ISNULL(") + colonne + QLatin1Char(')');
}

QString TCConnexion::LikeExpr(const QString& colonne, const QString& valeur) const {
    // Firebird compares both sides upper-cased under FR_FR. MySQL gets a plain LIKE on the quoted
    // value.
    if (m_famille == Famille::Firebird)
        return QStringLiteral("UPPER (") + colonne + QStringLiteral(" COLLATE FR_FR) LIKE UPPER(") +
               QuoteValue(valeur, true) + QStringLiteral(" COLLATE FR_FR)");
    return colonne + QStringLiteral(" LIKE ") + QuoteValue(valeur, true);
}

// FR_FR is a collation of ISO8859_1 (the charset of the columns filtered this way): over the
// UTF-8 connection the bound pattern must be cast to that charset before the collation applies.
QString TCConnexion::LikeExprParam(const QString& colonne, const QString& nomParametre) const {
    // The colon is added when missing, matching the names LierParametres binds.
    const QString p =
        nomParametre.startsWith(QLatin1Char(':')) ? nomParametre : QLatin1Char(':') + nomParametre;
    if (m_famille == Famille::Firebird)
        return QStringLiteral("UPPER (") + colonne +
               QStringLiteral(" COLLATE FR_FR) LIKE UPPER(CAST(") + p +
               QStringLiteral(" AS VARCHAR(255) CHARACTER SET ISO8859_1) COLLATE FR_FR)");
    return colonne + QStringLiteral(" LIKE ") + p;
}

// Wraps the fixed text in the function form of the overload below.
bool ExecuterUnite(TCConnexion& connexion, const QString& libelle, const QString& emplacement,
                   const QString& texte, bool avecTransaction,
                   const std::function<void()>& travail) {
    return ExecuterUnite(
        connexion, libelle, emplacement, [&texte] { return texte; }, avecTransaction, travail);
}

// Runs travail in a bracket when one is asked for or a unit is already open, committing on
// success. An EDejaSignalee only rolls back, as it was already reported. Any other std::exception
// rolls back and is shown after the caller's text. For both, the result is false and nothing is
// raised.
bool ExecuterUnite(TCConnexion& connexion, const QString& libelle, const QString& emplacement,
                   const std::function<QString()>& texte, bool avecTransaction,
                   const std::function<void()>& travail) {
    const bool crochet = avecTransaction || connexion.DansTransaction();
    int ticket = 0;
    try {
        if (crochet)
            ticket = connexion.StartTransaction(libelle);
        travail();
        if (crochet)
            connexion.Commit(ticket);
        return true;
    } catch (const EDejaSignalee&) {
        if (crochet)
            connexion.Rollback(ticket);
        return false;
    } catch (const std::exception&) {
        const QString message = MessageErreurCourante();
        // If Commit itself raised, its ticket is already closed, and this Rollback is ignored.
        if (crochet)
            connexion.Rollback(ticket);
        ErreurApp(nullptr, texte() + message, emplacement);
        return false;
    }
}
