/*
 * Maps database tables onto lists of typed fields and builds the SQL that writes one row by its
 * key, which is the first field declared. A mapping's constructor declares fields with AddChamp.
 * Callers then set values, whose Modifie flags choose what an UPDATE writes, and call Insert,
 * Update, Delete or Enregistrer. Statements run through the shared TCConnexion, and their
 * parameters are bound by position from index lists built along with each statement text. When the
 * connection's history is active, writes run inside a transaction, the stored row is read under a
 * lock, and changed columns are recorded with secret ones masked.
 */
#include "core/CTables.h"

#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/GardeVie.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "core/StrMan.h"

#include <QSqlError>
#include <QSqlQuery>

// --- TCChamp ----------------------------------------------------------------------------------

TCChamp::TCChamp(const QString& nom, GenreChamp genre, const QVariant& defaut)
    : Nom(nom), Genre(genre), Valeur(defaut), Defaut(defaut) {}

int TCChamp::AsInteger() const {
    return Valeur.toInt();
}

QString TCChamp::AsString() const {
    return Valeur.toString();
}

// TexteCourt values are cut to 50 characters when set through SetAsString; direct writes to Valeur
// are not cut.
void TCChamp::SetAsString(const QString& valeur) {
    Valeur = Genre == GenreChamp::TexteCourt ? valeur.left(50) : valeur;
}

double TCChamp::AsFloat() const {
    return Valeur.toDouble();
}

// Field kinds not listed map to an invalid QMetaType. ValeurLiee binds such a field as an empty
// variant, and the change checks and history skip it.
QMetaType TCChamp::TypeDuGenre(GenreChamp genre) {
    switch (genre) {
    case GenreChamp::Entier:
    case GenreChamp::PetitEntier:
    case GenreChamp::Entier12:
        return QMetaType::fromType<int>();
    case GenreChamp::TexteCourt:
    case GenreChamp::Texte:
    case GenreChamp::TexteMoyen:
    case GenreChamp::TexteLong:
    case GenreChamp::GrandTexte:
    case GenreChamp::Texte7:
    case GenreChamp::Texte8:
        return QMetaType::fromType<QString>();
    case GenreChamp::Date:
        return QMetaType::fromType<QDate>();
    case GenreChamp::DateHeure:
        return QMetaType::fromType<QDateTime>();
    case GenreChamp::Reel:
        return QMetaType::fromType<double>();
    default:
        return QMetaType();
    }
}

// Converts the value to the type its kind binds as. Date and DateHeure go through toDate and
// toDateTime, text kinds through AsString, and the rest through convert; e.g. a Reel holding the
// text "2.5" binds as the double 2.5.
QVariant TCChamp::ValeurLiee() const {
    const QMetaType type = TypeDuGenre(Genre);
    if (!type.isValid())
        return QVariant();
    if (Valeur.isNull()) {
        // Numbers have no null value of their own: the drivers take an empty variant as NULL.
        const int id = type.id();
        // A null text, date or date-time keeps its type as a typed null variant.
        return id == QMetaType::Int || id == QMetaType::Double ? QVariant() : QVariant(type);
    }
    if (Genre == GenreChamp::Date)
        return Valeur.toDate();
    if (Genre == GenreChamp::DateHeure)
        return Valeur.toDateTime();
    if (type.id() == QMetaType::QString)
        return AsString();
    QVariant v = Valeur;
    v.convert(type);
    return v;
}

// --- TCTable ----------------------------------------------------------------------------------

TCTable::TCTable(const QString& nomTable, TCConnexion& connexion)
    : m_connexion(connexion), m_table(nomTable) {}

TCTable::~TCTable() = default;

// The first declared field is the key used by every generated WHERE and RETURNING; with no fields
// declared, RaiseErreur is called with the table name.
TCChamp& TCTable::Cle() const {
    if (m_champs.empty())
        RaiseErreur(QStringLiteral("Erreur interne\r\nAucun champ n'a été défini dans la table ") +
                        m_table,
                    QStringLiteral("TCTable.Cle"));
    return *m_champs.front();
}

// Fields are owned through unique_ptr, so the references returned stay valid as more fields are
// added.
TCChamp& TCTable::AddChamp(const QString& nom, GenreChamp genre, const QVariant& defaut) {
    m_champs.push_back(std::make_unique<TCChamp>(nom, genre, defaut));
    return *m_champs.back();
}

// A declared column is written when the table has it (or when the table's columns cannot be
// read, and the server will say what is wrong). Read once per mapping.
bool TCTable::colonneEcrite(size_t indice) {
    // The cache is rebuilt whenever the field count changes. When the column list comes back empty
    // nothing is cached, so the lookup is retried on the next call and every column counts as
    // written meanwhile. A field matches only a lower-case entry of the list.
    if (m_ecrites.size() != m_champs.size()) {
        const QStringList colonnes = m_connexion.ColonnesTable(m_table);
        if (colonnes.isEmpty())
            return true;
        m_ecrites.resize(m_champs.size());
        for (size_t i = 0; i < m_champs.size(); ++i)
            m_ecrites[i] = colonnes.contains(m_champs[i]->Nom.toLower());
    }
    return m_ecrites[indice];
}

// Builds two INSERT texts, each with its bound-index list. m_insert binds every written column,
// key included. m_insertTire puts GEN_ID of generator G plus the upper-case table name in the
// key's place and returns the key. E.g. table T with fields id and a gives VALUES ( :id, :a ) and
// VALUES ( GEN_ID( GT, 1 ), :a ) RETURNING id, with names as NomSql gives them.
void TCTable::BuildDefaultInsertString() {
    if (m_champs.empty())
        RaiseErreur(
            QStringLiteral("Erreur interne\r\nAppel à TCTable.BuildDefaultInsertString avec "
                           "Champs.Count = 0"),
            QStringLiteral("TCTable.BuildDefaultInsertString"));
    QStringList noms, parametres, valeursTirees;
    m_colonnesInsert.clear();
    m_colonnesInsertTire.clear();
    for (size_t i = 0; i < m_champs.size(); ++i) {
        if (!colonneEcrite(i))
            continue;
        const TCChamp& c = *m_champs[i];
        noms.append(NomSql(c.Nom));
        parametres.append(QLatin1Char(':') + c.Nom);
        m_colonnesInsert.push_back(i);
        // Index 0 stays out of the generator list because GEN_ID fills the key, which keeps
        // positions aligned with the remaining placeholders.
        if (i > 0)
            m_colonnesInsertTire.push_back(i);
        valeursTirees.append(i == 0 ? QStringLiteral("GEN_ID( G") + m_table.toUpper() +
                                          QStringLiteral(", 1 )")
                                    : parametres.last());
    }
    const QString debut = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral("( ") +
                          noms.join(QStringLiteral(", ")) + QStringLiteral(" ) VALUES ( ");
    m_insert = debut + parametres.join(QStringLiteral(", ")) + QStringLiteral(" ) ");
    m_insertTire = debut + valeursTirees.join(QStringLiteral(", ")) +
                   QStringLiteral(" ) RETURNING ") + NomSql(Cle().Nom);
}

// The lookup is case-insensitive and linear; an unknown name calls RaiseErreur naming the field
// and the table.
TCChamp& TCTable::FieldByName(const QString& nom) const {
    for (const auto& c : m_champs)
        if (c->Nom.compare(nom, Qt::CaseInsensitive) == 0)
            return *c;
    RaiseErreur(QStringLiteral("Le champ ") + nom +
                    QStringLiteral(" n'a pas été défini dans la table ") + m_table,
                QStringLiteral("TCTable.FieldByName"));
}

// valeurParametre sends an unmarked field that holds a value as NULL, so marking every field here
// lets an INSERT or UPDATE send all the values, defaults included.
void TCTable::ResetValues(bool marquerModifie) {
    for (const auto& c : m_champs) {
        c->Valeur = c->Defaut;
        c->Modifie = marquerModifie;
    }
}

void TCTable::NewRecord() {
    ResetValues(true);
    // The key is set null after the reset, so on Firebird tireCle has the INSERT draw it from the
    // generator.
    Cle().SetNull();
}

// A column that is not marked and holds a value is sent as NULL; the key always goes with its
// value (it selects the row of an UPDATE or DELETE).
QVariant TCTable::valeurParametre(size_t indice) const {
    const TCChamp& c = *m_champs[indice];
    if (indice == 0 || c.IsNull() || c.Modifie)
        return c.ValeurLiee();
    return QVariant();
}

// Binds by position: the p-th placeholder gets the field at colonnes[p], so the list must follow
// the placeholder order of the text it was built with.
void TCTable::lier(QSqlQuery& q, const std::vector<size_t>& colonnes) const {
    for (size_t p = 0; p < colonnes.size(); ++p)
        q.bindValue(static_cast<int>(p), valeurParametre(colonnes[p]));
}

namespace {
// The parameter ":nom" stands in the text as a whole word, without regard to case.
bool parametrePresent(const QString& texte, const QString& nom) {
    // Example: with nom "code", a match is ":code" followed by a comma, by a non-ASCII letter or
    // by the end of the text, and ":CODE" matches as well. ":code_x" and ":codeA" do not match,
    // and the search resumes one character past each rejected hit.
    const QString p = QLatin1Char(':') + nom;
    for (qsizetype i = texte.indexOf(p, 0, Qt::CaseInsensitive); i >= 0;
         i = texte.indexOf(p, i + 1, Qt::CaseInsensitive)) {
        const qsizetype apres = i + p.size();
        if (apres >= texte.size())
            return true;
        const QChar c = texte.at(apres);
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return true;
    }
    return false;
}
} // namespace

// Binds by name into the text the connection's current command holds, and only for fields whose
// parameter appears there, so a hand-written statement can use any subset of the fields.
void TCTable::BindParams() {
    QSqlQuery& q = m_connexion.Commande();
    const QString texte = q.lastQuery();
    for (size_t i = 0; i < m_champs.size(); ++i)
        if (parametrePresent(texte, m_champs[i]->Nom))
            q.bindValue(QLatin1Char(':') + m_champs[i]->Nom, valeurParametre(i));
}

// The texts are built on first use when a mapping has not built them, and are reused afterwards
// even if fields are added later.
const QString& TCTable::texteInsert(bool tirerCle) {
    if (m_insert.isEmpty())
        BuildDefaultInsertString();
    return tirerCle ? m_insertTire : m_insert;
}

// Loops until the INSERT succeeds or the retry is declined; in silent mode the first error is
// rethrown. Each retry prepares and binds again with the same values, and the message shown masks
// secret values through sansSecret.
QSqlQuery& TCTable::executerInsert(bool silencieux, bool tirerCle) {
    for (;;) {
        try {
            QSqlQuery& q = m_connexion.Preparer(texteInsert(tirerCle));
            lier(q, tirerCle ? m_colonnesInsertTire : m_colonnesInsert);
            m_connexion.Executer(q);
            return q;
        } catch (const EErreur& e) {
            const int reponse =
                silencieux ? MsgResultat::Non
                           : QuestionReprise(
                                 nullptr,
                                 QStringLiteral("Impossible de créer l'enregistrement dans "
                                                "la table ") +
                                     m_table + QStringLiteral("\r\n") + sansSecret(e.message()) +
                                     QStringLiteral("\r\nRé-essayer ?"),
                                 AppNames().Programme, MsgFlag::OuiNon);
            if (reponse != MsgResultat::Oui)
                throw;
        }
    }
}

// The new key comes from lastInsertId. A missing or null id is reported (unless silent) and thrown
// as EErreur.
void TCTable::lireCleCreee(QSqlQuery& q, bool silencieux) {
    const QVariant cle = q.lastInsertId();
    if (cle.isValid() && !cle.isNull()) {
        Cle().SetAsInteger(cle.toInt());
        return;
    }
    const QString message = QStringLiteral("Le serveur n'a pas donné la clé créée.");
    if (!silencieux)
        MessageApp(nullptr,
                   QStringLiteral("Impossible de récupérer la clé primaire \r\nde "
                                  "l'enregistrement créé dans ") +
                       m_table + QStringLiteral("\r\n") + message,
                   TitreApp, MsgFlag::Ok);
    throw EErreur(message);
}

// Each secret field's current value is masked in the message, so a server error that echoes a
// bound value does not show it.
QString TCTable::sansSecret(const QString& message) const {
    QString texte = message;
    for (const auto& champ : m_champs)
        if (champ->Secret)
            texte = MasquerSecret(texte, champ->Valeur.toString());
    return texte;
}

// On Firebird a key left NULL or 0 is drawn from the generator by the INSERT itself.
bool TCTable::tireCle() const {
    return m_connexion.famille() == TCConnexion::Famille::Firebird &&
           (Cle().IsNull() || Cle().AsInteger() == 0);
}

// The INSERT returning its key is read like a SELECT, and outside a unit Firebird would commit
// it only when the statement is freed: it runs in a bracket of its own there.
bool TCTable::insererDansUnite(bool silencieux, bool tirerCle) {
    QSqlQuery& q = executerInsert(silencieux, tirerCle);
    // The RETURNING row is read before finish(); no row means nothing was inserted, and the result
    // is false.
    if (tirerCle) {
        if (!q.next())
            return false;
        Cle().SetAsInteger(q.value(0).toInt());
        q.finish();
        return true;
    }
    // Without RETURNING, success is exactly one affected row. Only MySQL then reads the generated
    // key; other servers keep the key that was bound.
    if (m_connexion.LignesAffectees() != 1)
        return false;
    if (m_connexion.famille() == TCConnexion::Famille::MySQL)
        lireCleCreee(q, silencieux);
    return true;
}

bool TCTable::Insert(bool silencieux) {
    // MySQL always gets a NULL key, so the server assigns it and lireCleCreee reads it back.
    if (m_connexion.famille() == TCConnexion::Famille::MySQL)
        Cle().SetNull();
    const bool tirerCle = tireCle();
    const bool noter = historise();
    const auto inserer = [&] {
        const bool insere = insererDansUnite(silencieux, tirerCle);
        if (insere && noter)
            noterAjout();
        return insere;
    };
    // A transaction of its own is opened only when none is open and either the key comes back
    // through RETURNING or the history must be written with the row. A false result still commits,
    // and any exception rolls back and is rethrown.
    if (m_connexion.DansTransaction() || (!tirerCle && !noter))
        return inserer();
    const int ticket = m_connexion.StartTransaction(QStringLiteral("TCTable.Insert"));
    bool insere = false;
    try {
        insere = inserer();
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
    return insere;
}

// Used when no row as read is given. SET lists only the marked, written columns after the key, and
// the key is appended last to the index list for the WHERE placeholder; e.g. fields id, a, b with
// only b marked give SET b = :b WHERE id = :id with indices [2, 0].
QString TCTable::BuildUpdateString() {
    QString sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ");
    m_colonnesUpdate.clear();
    for (size_t i = 1; i < m_champs.size(); ++i) {
        const TCChamp& c = *m_champs[i];
        if (!c.Modifie || !colonneEcrite(i))
            continue;
        sql += QLatin1Char(' ') + NomSql(c.Nom) + QStringLiteral(" = :") + c.Nom + QLatin1Char(',');
        m_colonnesUpdate.push_back(i);
    }
    if (m_colonnesUpdate.empty())
        RaiseErreur(QStringLiteral("Appel a TCTable.Update sans champ à mettre à jour."),
                    QStringLiteral("TCTable.BuildUpdateString"));
    // Drops the trailing comma of the last assignment.
    sql.chop(1);
    m_colonnesUpdate.push_back(0);
    return sql + QStringLiteral(" WHERE ") + NomSql(Cle().Nom) + QStringLiteral(" = :") + Cle().Nom;
}

// An empty list leaves the Modifie flags as they are. Otherwise only the named fields stay marked,
// and an unknown name raises through FieldByName. Names are split on spaces, commas and
// semicolons, e.g. "a, b;c" marks a, b and c.
void TCTable::marquerColonnes(const QString& listeColonnes) {
    QStringList noms;
    StrMan().Split(StrMan().Compact(listeColonnes), noms,
                   TJeuCaracteres::de(QStringLiteral(" ,;")));
    if (noms.isEmpty())
        return;
    for (const auto& c : m_champs)
        c->Modifie = false;
    for (const QString& nom : noms)
        FieldByName(nom).Modifie = true;
}

namespace {
// Null, empty text and numeric zero count alike: they are what the program reads a NULL column as.
bool videOuNul(const QVariant& v) {
    if (v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double)
        return v.toDouble() == 0;
    return false;
}

// A stored text blob may come back as bytes in the connection's character set (UTF-8).
QVariant valeurStockee(const QVariant& v, GenreChamp genre) {
    if (v.isNull())
        return QVariant();
    // Only for kinds bound as text; byte arrays of other kinds pass through unchanged.
    if (v.typeId() == QMetaType::QByteArray &&
        TCChamp::TypeDuGenre(genre).id() == QMetaType::QString)
        return QString::fromUtf8(v.toByteArray());
    return v;
}

// A value as the drivers bind it: a null text, date or time goes as NULL.
QVariant commeStockee(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QVariant();
    // A QVariant holding a null QString, byte array, date or time may itself report non-null, so
    // each such type is checked for its own null.
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull() ? QVariant() : v;
    case QMetaType::QByteArray:
        return v.toByteArray().isNull() ? QVariant() : v;
    case QMetaType::QDate:
        return v.toDate().isNull() ? QVariant() : v;
    case QMetaType::QTime:
        return v.toTime().isNull() ? QVariant() : v;
    case QMetaType::QDateTime:
        return v.toDateTime().isNull() ? QVariant() : v;
    default:
        return v;
    }
}

// The value to write is the stored one. A NULL is only the same as a NULL: a column stored NULL
// that the program reads as empty or 0 is written with that value.
bool memeValeur(const QVariant& ecrite, const QVariant& lue, GenreChamp genre) {
    const QVariant stockee = valeurStockee(lue, genre);
    if (ecrite.isNull() || stockee.isNull())
        return ecrite.isNull() && stockee.isNull();
    // The comparison follows the kind's bound type. Integers go through toLongLong, so a stored
    // double 5.0 or text "5" matches 5; reals are compared exactly as doubles, dates as dates, and
    // anything else as text. A stored value that does not convert never matches.
    switch (TCChamp::TypeDuGenre(genre).id()) {
    case QMetaType::Int: {
        bool ok = false;
        const qlonglong n = stockee.toLongLong(&ok);
        return ok && n == ecrite.toLongLong();
    }
    case QMetaType::Double: {
        bool ok = false;
        const double d = stockee.toDouble(&ok);
        return ok && d == ecrite.toDouble();
    }
    case QMetaType::QDate:
        return stockee.toDate() == ecrite.toDate();
    case QMetaType::QDateTime:
        return stockee.toDateTime() == ecrite.toDateTime();
    default:
        return stockee.toString() == ecrite.toString();
    }
}

// Columns whose stored value comes back exactly through the drivers, so that the server can
// compare it with the one read: integers and texts that are not blobs. Dates with times, reals and
// blobs may not (sub-millisecond times, NUMERIC read as double, blob comparison): they are
// written without that check.
bool comparable(GenreChamp genre) {
    const int type = TCChamp::TypeDuGenre(genre).id();
    return (type == QMetaType::Int || type == QMetaType::QString || type == QMetaType::QDate) &&
           genre != GenreChamp::GrandTexte;
}
} // namespace

// Unmarks each marked column whose value to write equals its value in the row as read, so only
// real changes are written. The key, columns absent from the row and kinds without a bound type
// are left marked as they are.
void TCTable::garderColonnesChangees(const TLigneLue& lue) {
    for (size_t i = 1; i < m_champs.size(); ++i) {
        TCChamp& c = *m_champs[i];
        if (!c.Modifie || !TCChamp::TypeDuGenre(c.Genre).isValid())
            continue;
        const auto lu = lue.constFind(c.Nom.toLower());
        if (lu != lue.constEnd() && memeValeur(c.ValeurLiee(), *lu, c.Genre))
            c.Modifie = false;
    }
}

// With the row as read, each column written must still hold its stored value: the server
// compares NULLs as values (IS NOT DISTINCT FROM, <=> on MySQL). A column stored NULL that gets
// the empty text or the 0 the program read from it is only filled where it is still NULL: that
// is no change of the user's, and another station's value since stays. saisie: something else
// than such fillings was written.
int TCTable::executerUpdate(const TLigneLue* lue, bool& saisie) {
    saisie = false;
    if (!lue) {
        QSqlQuery& q = m_connexion.Preparer(BuildUpdateString());
        lier(q, m_colonnesUpdate);
        m_connexion.Executer(q);
        return m_connexion.LignesAffectees();
    }
    // With a row as read, one comparison is added for each written comparable column and bound
    // after the key. E.g. with a and b written and only a comparable, the Firebird WHERE ends id =
    // :id AND a IS NOT DISTINCT FROM :lu_a, and a's read value binds at position 3, after a, b and
    // id.
    const QString egal = m_connexion.famille() == TCConnexion::Famille::Firebird
                             ? QStringLiteral(" IS NOT DISTINCT FROM :lu_")
                             : QStringLiteral(" <=> :lu_");
    QStringList ecritures;
    QString conditions;
    std::vector<QVariant> stockees;
    m_colonnesUpdate.clear();
    for (size_t i = 1; i < m_champs.size(); ++i) {
        const TCChamp& c = *m_champs[i];
        if (!c.Modifie || !colonneEcrite(i))
            continue;
        m_colonnesUpdate.push_back(i);
        const QString nom = NomSql(c.Nom);
        const auto lu = lue->constFind(c.Nom.toLower());
        const bool lueConnue = lu != lue->constEnd();
        if (lueConnue && lu->isNull() && videOuNul(valeurParametre(i))) {
            ecritures << nom + QStringLiteral(" = COALESCE(") + nom + QStringLiteral(", :") +
                             c.Nom + QLatin1Char(')');
            // A filled column adds no comparison to the WHERE.
            continue;
        }
        saisie = true;
        ecritures << nom + QStringLiteral(" = :") + c.Nom;
        // Columns missing from the row as read, or not comparable, are written without a check.
        if (lueConnue && comparable(c.Genre)) {
            conditions += QStringLiteral(" AND ") + nom + egal + c.Nom;
            stockees.push_back(valeurStockee(*lu, c.Genre));
        }
    }
    m_colonnesUpdate.push_back(0);
    QSqlQuery& q =
        m_connexion.Preparer(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") +
                             ecritures.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                             NomSql(Cle().Nom) + QStringLiteral(" = :") + Cle().Nom + conditions);
    lier(q, m_colonnesUpdate);
    // Positions continue after the written columns and the key, in the order the :lu_ placeholders
    // were appended.
    for (size_t j = 0; j < stockees.size(); ++j)
        q.bindValue(static_cast<int>(m_colonnesUpdate.size() + j), stockees[j]);
    m_connexion.Executer(q);
    return m_connexion.LignesAffectees();
}

bool TCTable::Update(const QString& listeColonnes, bool silencieux, const TLigneLue* lue) {
    // The stored values read for the history and the UPDATE itself share one unit. No unit is
    // opened when the history is off or a unit is already open, and any exception rolls back.
    if (!historise() || m_connexion.DansTransaction())
        return updateDansUnite(listeColonnes, silencieux, lue);
    const int ticket = m_connexion.StartTransaction(QStringLiteral("TCTable.Update"));
    bool ecrit = false;
    try {
        ecrit = updateDansUnite(listeColonnes, silencieux, lue);
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
    return ecrit;
}

// The history needs each written column's stored value: the row as read gives it, else one
// SELECT of the row, locked until the unit ends, gives those it lacks. The columns holding their
// stored value are then not written.
bool TCTable::updateDansUnite(const QString& listeColonnes, bool silencieux, const TLigneLue* lue) {
    // A row as read counts only when non-empty; it then both drops unchanged columns and makes the
    // UPDATE a checked one.
    const bool controle = lue && !lue->isEmpty();
    const bool noter = historise();
    try {
        marquerColonnes(listeColonnes);
        if (controle)
            garderColonnesChangees(*lue);
        TLigneLue stockee = controle ? *lue : TLigneLue();
        bool relue = false;
        if (noter) {
            std::vector<size_t> manquantes;
            for (size_t i : colonnesMarquees())
                if (!stockee.contains(m_champs[i]->Nom.toLower()))
                    manquantes.push_back(i);
            if (!manquantes.empty()) {
                TLigneLue lues;
                if (lireStockee(Cle().ValeurLiee(), manquantes, lues, true)) {
                    garderColonnesChangees(lues);
                    stockee.insert(lues);
                    relue = true;
                } else if (!controle) {
                    return true; // no such row: an UPDATE would change nothing
                }
            }
        }
        // Columns marked but missing from this database: nothing the table can hold changes.
        bool marquee = false, ecrite = false;
        for (size_t i = 1; i < m_champs.size(); ++i) {
            marquee = marquee || m_champs[i]->Modifie;
            ecrite = ecrite || (m_champs[i]->Modifie && colonneEcrite(i));
        }
        // Returns true without writing when columns were marked but none is in the table, or when
        // the checks above unmarked every column. When nothing was marked and no row was given, it
        // goes on and BuildUpdateString raises.
        if ((marquee || controle || relue) && !ecrite)
            return true;
        bool saisie = false;
        const int lignes = executerUpdate(controle ? lue : nullptr, saisie);
        // Pure COALESCE fillings that touch no row are not treated as a conflict.
        if (saisie && lignes == 0)
            throw ELigneModifiee(QStringLiteral("L'enregistrement de clé ") + Cle().AsString() +
                                 QStringLiteral(" de la table ") + m_table +
                                 QStringLiteral(" a été modifié ou supprimé sur un autre poste "
                                                "depuis son chargement."));
        if (noter && lignes == 1)
            noterModification(stockee);
        // Zero rows without a conflict still report true; only more than one row gives false.
        return lignes == 0 || lignes == 1;
    } catch (const ELigneModifiee&) {
        // Caught first, so it passes through without the message shown below.
        throw;
    } catch (const EErreur& e) {
        if (!silencieux)
            MessageApp(
                nullptr,
                QStringLiteral("Impossible de mettre à jour l'enregistrement dans la table ") +
                    m_table + QStringLiteral("\r\n") + sansSecret(e.message()),
                TitreApp, MsgFlag::Ok);
        throw;
    }
}

void TCTable::Delete(int cle, bool avecTransaction, bool nombreQuelconque, bool silencieux) {
    // The stored row is read in the unit that deletes it, for the history.
    const bool unite = avecTransaction || (historise() && !m_connexion.DansTransaction());
    // avecTransaction opens a unit whatever the connection's state; otherwise one is opened only
    // for the history when none is open. The ticket is 0 when no unit is opened.
    const int ticket =
        unite ? m_connexion.StartTransaction(QStringLiteral("DELETE on ") + m_table) : 0;
    try {
        supprimer(cle, nombreQuelconque);
        if (unite)
            m_connexion.Commit(ticket);
    } catch (const EErreur& e) {
        if (!silencieux)
            MessageApp(nullptr,
                       QStringLiteral("Erreur survenu au DELETE de la clé ") +
                           QString::number(cle) + QStringLiteral(" sur table : ") + m_table +
                           QStringLiteral("\r\n") + e.message(),
                       TitreApp, MsgFlag::Ok);
        if (unite)
            m_connexion.Rollback(ticket);
        throw;
    }
}

// For the history, the whole stored row is read under lock before the delete, limited to columns
// the table has and kinds with a bound type. Any count other than one deleted row raises unless
// nombreQuelconque is set. The history is written only when the row was read and at least one row
// went.
void TCTable::supprimer(int cle, bool nombreQuelconque) {
    TLigneLue stockee;
    bool trouvee = false;
    if (historise()) {
        std::vector<size_t> colonnes;
        for (size_t i = 0; i < m_champs.size(); ++i)
            if (colonneEcrite(i) && TCChamp::TypeDuGenre(m_champs[i]->Genre).isValid())
                colonnes.push_back(i);
        trouvee = lireStockee(cle, colonnes, stockee, true);
    }
    QSqlQuery& q =
        m_connexion.Preparer(QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") +
                             NomSql(Cle().Nom) + QStringLiteral(" = :") + Cle().Nom);
    q.bindValue(0, cle);
    m_connexion.Executer(q);
    const int lignes = m_connexion.LignesAffectees();
    if (lignes != 1 && !nombreQuelconque)
        throw EErreur(
            QStringLiteral("Le résultat de l'effacement de l'enregistrement est différent de 1."));
    if (!trouvee || lignes < 1)
        return;
    QList<TValeurHistorique> valeurs;
    for (size_t i = 0; i < m_champs.size(); ++i) {
        const QString nom = m_champs[i]->Nom.toLower();
        const auto v = stockee.constFind(nom);
        if (v == stockee.constEnd())
            continue;
        // Secret columns are recorded with the secret flag and no values.
        if (ColonneSecrete(*m_champs[i], stockee))
            valeurs.append({nom, QVariant(), QVariant(), true});
        else
            valeurs.append({nom, commeStockee(*v), QVariant()});
    }
    noter(OperationHistorique::Suppression, stockee, valeurs);
}

// A key of 0 or less means a new row: the fields are reset to defaults, remplir fills them, and
// Insert puts the new key into cle. Otherwise every field is marked, the key is set, and a silent
// Update writes the columns named in colonnes, or every marked one when colonnes is empty.
bool TCTable::Enregistrer(int& cle, const TGardeVie& garde, const QString& colonnes,
                          const std::function<void(bool nouvelle)>& remplir, const TLigneLue* lue) {
    const bool nouvelle = cle <= 0;
    if (nouvelle) {
        NewRecord();
    } else {
        ResetValues(true);
        Cle().SetAsInteger(cle);
    }
    if (remplir)
        remplir(nouvelle);
    if (!nouvelle)
        return Update(colonnes, true, lue);
    if (!Insert(false))
        return false;
    cle = Cle().AsInteger();
    // After an insert, the connection is given the new key and the guard.
    m_connexion.CleAZeroAuRetourArriere(cle, garde);
    return true;
}

// Records the key and each marked field, in the form they are bound, in the row-as-read shape that
// Update's check uses.
void TCTable::NoterEcrits(TLigneLue& lue) const {
    for (size_t i = 0; i < m_champs.size(); ++i)
        if (i == 0 || m_champs[i]->Modifie)
            lue.insert(m_champs[i]->Nom.toLower(), commeStockee(valeurParametre(i)));
}

// --- History of the rows written ----------------------------------------------------------

namespace {
// A name containing any of these fragments, in any case, counts as secret, e.g. "user_pwd" or
// "MotDePasse".
bool nomSecret(const QString& nom) {
    const QString n = nom.toLower();
    for (const char* motif :
         {"mot_passe", "mot_de_passe", "motdepasse", "password", "pwd", "passwd"})
        if (n.contains(QLatin1String(motif)))
            return true;
    return false;
}

// Byte-array values are decoded as UTF-8 and every value is trimmed; a missing name gives an empty
// text.
QString texteDe(const TLigneLue& valeurs, const QString& nom) {
    const QVariant v = valeurs.value(nom);
    return (v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString())
        .trimmed();
}
} // namespace

// The history applies when it is active and not suspended, and when the table's upper-case name is
// not in THistorique::Tables().
bool TCTable::historise() const {
    const THistorique& h = m_connexion.Historique();
    return h.Actif() && !h.Suspendu() && !THistorique::Tables().contains(m_table.toUpper());
}

// The key is never included.
std::vector<size_t> TCTable::colonnesMarquees() {
    std::vector<size_t> colonnes;
    for (size_t i = 1; i < m_champs.size(); ++i)
        if (m_champs[i]->Modifie && colonneEcrite(i) &&
            TCChamp::TypeDuGenre(m_champs[i]->Genre).isValid())
            colonnes.push_back(i);
    return colonnes;
}

// One statement by key; verrou: the row stays locked until the unit ends, so that the values
// read are still the stored ones when it is written.
bool TCTable::lireStockee(const QVariant& cle, const std::vector<size_t>& colonnes,
                          TLigneLue& ligne, bool verrou) {
    // With no columns no statement runs and the result is false. Values are stored under
    // lower-case field names, and text blobs returned as bytes are decoded.
    if (colonnes.empty())
        return false;
    QStringList noms;
    for (size_t i : colonnes)
        noms << NomSql(m_champs[i]->Nom);
    const bool firebird = m_connexion.famille() == TCConnexion::Famille::Firebird;
    QString sql = QStringLiteral("SELECT ") + noms.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + m_table + QStringLiteral(" WHERE ") +
                  NomSql(Cle().Nom) + QStringLiteral(" = :cle");
    if (verrou)
        sql += firebird ? QStringLiteral(" WITH LOCK") : QStringLiteral(" FOR UPDATE");
    QSqlQuery& q = m_connexion.Preparer(sql);
    q.bindValue(0, cle);
    m_connexion.Executer(q);
    const bool trouvee = q.next();
    if (trouvee)
        for (size_t p = 0; p < colonnes.size(); ++p) {
            const TCChamp& c = *m_champs[colonnes[p]];
            ligne.insert(c.Nom.toLower(), valeurStockee(q.value(static_cast<int>(p)), c.Genre));
        }
    q.finish();
    return trouvee;
}

// The stored values, with those written over them; a column neither written nor read gives the
// value it was given when that is not its default.
TLigneLue TCTable::valeursCourantes(const TLigneLue& stockee) const {
    TLigneLue valeurs = stockee;
    for (size_t i = 0; i < m_champs.size(); ++i) {
        const TCChamp& c = *m_champs[i];
        const QString nom = c.Nom.toLower();
        // E.g. a field neither marked nor read that holds 7 with default 0 is included as 7; one
        // still at its default is left out.
        if (i == 0 || c.Modifie)
            valeurs.insert(nom, commeStockee(valeurParametre(i)));
        else if (!valeurs.contains(nom) && !c.IsNull() && c.Valeur != c.Defaut)
            valeurs.insert(nom, c.Valeur);
    }
    return valeurs;
}

void TCTable::noter(OperationHistorique operation, const TLigneLue& valeurs,
                    const QList<TValeurHistorique>& changees) {
    // No entry is written when no column is listed; the key text and label come from the merged
    // values.
    if (changees.isEmpty())
        return;
    TChangementHistorique c;
    c.operation = operation;
    c.table = m_table.toUpper();
    c.cle = texteDe(valeurs, Cle().Nom.toLower());
    c.libelle = Libelle(valeurs);
    c.valeurs = changees;
    m_connexion.Historique().Noter(c);
}

// Every written column with a bound type is recorded with no before value; secret ones are
// recorded only as flagged.
void TCTable::noterAjout() {
    const TLigneLue valeurs = valeursCourantes(TLigneLue());
    QList<TValeurHistorique> ecrites;
    for (size_t i = 0; i < m_champs.size(); ++i) {
        const TCChamp& c = *m_champs[i];
        if (!colonneEcrite(i) || !TCChamp::TypeDuGenre(c.Genre).isValid())
            continue;
        const QString nom = c.Nom.toLower();
        if (ColonneSecrete(c, valeurs))
            ecrites.append({nom, QVariant(), QVariant(), true});
        else
            ecrites.append({nom, QVariant(), valeurs.value(nom)});
    }
    noter(OperationHistorique::Ajout, valeurs, ecrites);
}

// The columns written are those whose value differs from the stored one (the others were left
// out before the UPDATE).
void TCTable::noterModification(const TLigneLue& stockee) {
    const TLigneLue valeurs = valeursCourantes(stockee);
    QList<TValeurHistorique> changees;
    for (size_t i : colonnesMarquees()) {
        const TCChamp& c = *m_champs[i];
        const QString nom = c.Nom.toLower();
        // A column missing from the stored row is always recorded, with an empty before value.
        const QVariant avant = commeStockee(valeurStockee(stockee.value(nom), c.Genre));
        const QVariant apres = commeStockee(valeurParametre(i));
        if (stockee.contains(nom) && memeValeur(apres, avant, c.Genre))
            continue;
        if (ColonneSecrete(c, valeurs))
            changees.append({nom, QVariant(), QVariant(), true});
        else
            changees.append({nom, avant, apres});
    }
    noter(OperationHistorique::Modification, valeurs, changees);
}

// Picks the label by field-name prefix, in this order: libelle, lib, raison_sociale, nom with
// prenom, mnemonique, then the code_ links, and last the key. A prefix matches the whole name or
// the prefix followed by "_", so "lib" matches "lib_groupe" but not "libelle". Secret and empty
// columns are skipped.
QString TCTable::Libelle(const TLigneLue& valeurs) const {
    const auto commence = [](const QString& nom, const char* debut) {
        return nom == QLatin1String(debut) ||
               nom.startsWith(QLatin1String(debut) + QLatin1Char('_'));
    };
    const auto premier = [&](const char* debut) {
        for (const auto& c : m_champs) {
            const QString nom = c->Nom.toLower();
            if (commence(nom, debut) && !ColonneSecrete(*c, valeurs) &&
                !texteDe(valeurs, nom).isEmpty())
                return texteDe(valeurs, nom);
        }
        return QString();
    };
    for (const char* debut : {"libelle", "lib", "raison_sociale"})
        if (const QString l = premier(debut); !l.isEmpty())
            return l;
    const QString nom = premier("nom");
    // E.g. nom "A" and prenom "B" give "A B"; with no prenom the trailing space is trimmed away.
    if (!nom.isEmpty())
        return QString(nom + QLatin1Char(' ') + premier("prenom")).trimmed();
    if (const QString m = premier("mnemonique"); !m.isEmpty())
        return m;
    // A row that only links others (a right, a class of an item) is named by the codes it links.
    QStringList codes;
    // Starting at 1 keeps the key out even when its name begins with code_, e.g.
    // code_param_medecin.
    for (size_t i = 1; i < m_champs.size(); ++i) {
        const QString n = m_champs[i]->Nom.toLower();
        if (n.startsWith(QLatin1String("code_")) && !texteDe(valeurs, n).isEmpty())
            codes << n + QLatin1Char(' ') + texteDe(valeurs, n);
    }
    if (!codes.isEmpty())
        return codes.join(QStringLiteral(", "));
    return texteDe(valeurs, Cle().Nom.toLower());
}

// The row is not used here; TCTOpt_Param_Medecin's version also consults it.
bool TCTable::ColonneSecrete(const TCChamp& champ, const TLigneLue&) const {
    return champ.Secret || nomSecret(champ.Nom);
}

// --- Mappings ---------------------------------------------------------------------------------

TCTOpt_Param_Medecin::TCTOpt_Param_Medecin(TCConnexion& connexion)
    : TCTable(QStringLiteral("OPT_PARAM_MEDECIN"), connexion) {
    // Declaration order makes the first field the key and sets the INSERT column order;
    // BuildDefaultInsertString reads the table's columns through the connection.
    AddChamp(QStringLiteral("code_param_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("mnemonique"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("valeur_num"), GenreChamp::Entier);
    AddChamp(QStringLiteral("valeur_chaine"), GenreChamp::GrandTexte);
    BuildDefaultInsertString();
}

// valeur_chaine and valeur_num are secret when the row's mnemonique names a secret, e.g. one
// containing "PASS" or "pwd". When the row given has no mnemonique, these two are secret only by
// their own names.
bool TCTOpt_Param_Medecin::ColonneSecrete(const TCChamp& champ, const TLigneLue& valeurs) const {
    if (TCTable::ColonneSecrete(champ, valeurs))
        return true;
    const QString nom = champ.Nom.toLower();
    const QVariant mnemonique = valeurs.value(QStringLiteral("mnemonique"));
    return (nom == QLatin1String("valeur_chaine") || nom == QLatin1String("valeur_num")) &&
           MnemoniqueSecrete(mnemonique.toString());
}

bool TCTOpt_Param_Medecin::MnemoniqueSecrete(const QString& mnemonique) {
    return nomSecret(mnemonique) || mnemonique.contains(QLatin1String("PASS"), Qt::CaseInsensitive);
}

TCTGlb_Groupe::TCTGlb_Groupe(TCConnexion& connexion)
    : TCTable(QStringLiteral("GLB_GROUPE"), connexion) {
    AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier);
    AddChamp(QStringLiteral("lib_groupe"), GenreChamp::TexteLong);
    // These defaults are what a new row is inserted with unless remplir changes them.
    AddChamp(QStringLiteral("est_medecin"), GenreChamp::PetitEntier, -1);
    AddChamp(QStringLiteral("ordre"), GenreChamp::PetitEntier, 32767);
    AddChamp(QStringLiteral("inactif"), GenreChamp::PetitEntier, 0);
    BuildDefaultInsertString();
}

TCTWrk_Journal::TCTWrk_Journal(TCConnexion& connexion)
    : TCTable(QStringLiteral("WRK_JOURNAL"), connexion) {
    AddChamp(QStringLiteral("code_journal"), GenreChamp::Entier);
    AddChamp(QStringLiteral("type_element"), GenreChamp::Entier);
    AddChamp(QStringLiteral("date_action"), GenreChamp::DateHeure);
    AddChamp(QStringLiteral("signature"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("descriptif"), GenreChamp::TexteLong);
    // GrandTexte columns are never compared in a checked UPDATE.
    AddChamp(QStringLiteral("journal"), GenreChamp::GrandTexte);
    BuildDefaultInsertString();
}
