#include "core/CTables.h"

#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "core/StrMan.h"

#include <QRegularExpression>
#include <QSqlError>

// --- TCChamp ----------------------------------------------------------------------------------

TCChamp::TCChamp(const QString& nom, int genre, const QVariant& defaut)
    : Nom(nom), Genre(genre), Valeur(defaut), Defaut(defaut) {}

int TCChamp::AsInteger() const {
    return Valeur.toInt();
}

QString TCChamp::AsString() const {
    return Valeur.toString();
}

void TCChamp::SetAsString(const QString& valeur) {
    Valeur = Genre == 2 ? valeur.left(50) : valeur;
}

double TCChamp::AsFloat() const {
    return Valeur.toDouble();
}

QMetaType TCChamp::TypeDuGenre(int genre) {
    switch (genre) {
    case 0:
    case 1:
    case 12:
        return QMetaType::fromType<int>();
    case 9:
        return QMetaType::fromType<QDate>();
    case 10:
        return QMetaType::fromType<QDateTime>();
    case 11:
        return QMetaType::fromType<double>();
    default:
        return genre >= 2 && genre <= 8 ? QMetaType::fromType<QString>() : QMetaType();
    }
}

QVariant TCChamp::ValeurLiee() const {
    const QMetaType type = TypeDuGenre(Genre);
    if (!type.isValid())
        return QVariant();
    if (Valeur.isNull()) {
        // Numbers have no null value of their own: the drivers take an empty variant as NULL.
        const int id = type.id();
        return id == QMetaType::Int || id == QMetaType::Double ? QVariant() : QVariant(type);
    }
    if (Genre == 9)
        return Valeur.toDate();
    if (Genre == 10)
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

TCChamp& TCTable::Cle() const {
    if (m_champs.empty())
        RaiseErreur(QStringLiteral("Erreur interne\r\nAucun champ n'a été défini dans la table ") +
                        m_table,
                    QStringLiteral("TCTable.Cle"));
    return *m_champs.front();
}

TCChamp& TCTable::AddChamp(const QString& nom, int genre, const QVariant& defaut) {
    m_champs.push_back(std::make_unique<TCChamp>(nom, genre, defaut));
    return *m_champs.back();
}

// A declared column is written when the table has it (or when the table's columns cannot be
// read, and the server will say what is wrong).
bool TCTable::colonneEcrite(const TCChamp& champ) {
    const QStringList colonnes = m_connexion.ColonnesTable(m_table);
    return colonnes.isEmpty() || colonnes.contains(champ.Nom.toLower());
}

void TCTable::BuildDefaultInsertString() {
    if (m_champs.empty())
        RaiseErreur(
            QStringLiteral("Erreur interne\r\nAppel à TCTable.BuildDefaultInsertString avec "
                           "Champs.Count = 0"),
            QStringLiteral("TCTable.BuildDefaultInsertString"));
    QStringList noms, parametres;
    for (const auto& c : m_champs) {
        if (!colonneEcrite(*c))
            continue;
        noms.append(c->Nom);
        parametres.append(QLatin1Char(':') + c->Nom);
    }
    m_insert = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral("( ") +
               noms.join(QStringLiteral(", ")) + QStringLiteral(" ) VALUES ( ") +
               parametres.join(QStringLiteral(", ")) + QStringLiteral(" ) ");
}

TCChamp& TCTable::FieldByName(const QString& nom) const {
    const QString cherche = nom.toLower();
    for (const auto& c : m_champs)
        if (c->Nom.toLower() == cherche)
            return *c;
    RaiseErreur(QStringLiteral("Le champ ") + nom +
                    QStringLiteral(" n'a pas été défini dans la table ") + m_table,
                QStringLiteral("TCTable.FieldByName"));
}

void TCTable::ResetValues(bool marquerModifie) {
    for (const auto& c : m_champs) {
        c->Valeur = c->Defaut;
        c->Modifie = marquerModifie;
    }
}

void TCTable::NewRecord() {
    ResetValues(true);
    if (m_connexion.famille() != TCConnexion::Famille::Firebird)
        return;
    try {
        Cle().SetAsInteger(m_connexion.GenerateurGet(QLatin1Char('G') + m_table.toUpper(), 1));
    } catch (const EErreur&) {
        RaiseErreur(QStringLiteral("Erreur à l'appel de GenerateurGet : "),
                    QStringLiteral("TCTable.NewRecord"));
    }
}

void TCTable::BindParams() {
    QSqlQuery& q = m_connexion.Commande();
    const QString texte = q.lastQuery();
    const std::vector<bool>& presents = parametresPresents(texte);
    for (size_t i = 0; i < m_champs.size(); ++i) {
        if (!presents[i])
            continue;
        const TCChamp& c = *m_champs[i];
        if (c.IsNull() || c.Modifie)
            q.bindValue(QLatin1Char(':') + c.Nom, c.ValeurLiee());
    }
}

// Which columns the statement binds: from the second one for an UPDATE, and only those whose
// parameter stands in the text. Kept for the last statement analysed, so that a mapping inserting
// row after row analyses its statement once.
const std::vector<bool>& TCTable::parametresPresents(const QString& texte) {
    if (texte == m_texteAnalyse && m_presents.size() == m_champs.size())
        return m_presents;
    const QString premiereLigne = texte.section(QLatin1Char('\n'), 0, 0);
    const QString premierMot =
        StrMan().WordN(premiereLigne, 1, TJeuCaracteres::separateursMots()).toUpper();
    const size_t debut = premierMot == QLatin1String("UPDATE") ? 1 : 0;
    m_presents.assign(m_champs.size(), false);
    for (size_t i = debut; i < m_champs.size(); ++i) {
        const QRegularExpression present(
            QRegularExpression::escape(QLatin1Char(':') + m_champs[i]->Nom) +
                QStringLiteral("(?![A-Za-z0-9_])"),
            QRegularExpression::CaseInsensitiveOption);
        m_presents[i] = texte.contains(present);
    }
    m_texteAnalyse = texte;
    return m_presents;
}

void TCTable::executerInsert(bool silencieux) {
    bool prepare = false;
    for (;;) {
        try {
            QSqlQuery& q = m_connexion.Commande();
            if (!prepare) {
                if (!q.prepare(m_insert))
                    throw EErreur(q.lastError().text());
                BindParams();
                prepare = true;
            }
            m_connexion.ExecuterCommande();
            return;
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

void TCTable::lireCleCreee(bool silencieux) {
    try {
        QSqlQuery& q = m_connexion.Commande();
        if (!q.exec(QStringLiteral("SELECT LAST_INSERT_ID() as NewCode")))
            throw EErreur(q.lastError().text());
        if (q.next())
            Cle().SetAsInteger(q.value(0).toInt());
        q.finish();
    } catch (const EErreur& e) {
        if (!silencieux)
            MessageApp(nullptr,
                       QStringLiteral("Impossible de récupérer la clé primaire \r\nde "
                                      "l'enregistrement créé dans ") +
                           m_table + QStringLiteral("\r\n") + sansSecret(e.message()),
                       QStringLiteral("*APP*"), MsgFlag::Ok);
        throw;
    }
}

QString TCTable::sansSecret(const QString& message) const {
    QString texte = message;
    for (const auto& champ : m_champs)
        if (champ->Secret)
            texte = MasquerSecret(texte, champ->Valeur.toString());
    return texte;
}

bool TCTable::Insert(bool silencieux) {
    if (m_insert.isEmpty())
        BuildDefaultInsertString();
    if (m_connexion.famille() == TCConnexion::Famille::MySQL)
        Cle().SetNull();
    executerInsert(silencieux);
    if (m_connexion.LignesAffectees() != 1)
        return false;
    if (m_connexion.famille() == TCConnexion::Famille::MySQL)
        lireCleCreee(silencieux);
    return true;
}

QString TCTable::BuildUpdateString() {
    QString sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ");
    for (size_t i = 1; i < m_champs.size(); ++i) {
        const TCChamp& c = *m_champs[i];
        if (c.Modifie && colonneEcrite(c))
            sql += QLatin1Char(' ') + c.Nom + QStringLiteral(" = :") + c.Nom + QLatin1Char(',');
    }
    if (!sql.endsWith(QLatin1Char(',')))
        RaiseErreur(QStringLiteral("Appel a TCTable.Update sans champ à mettre à jour."),
                    QStringLiteral("TCTable.BuildUpdateString"));
    sql.chop(1);
    return sql + QStringLiteral(" WHERE ") + Cle().Nom + QStringLiteral(" = ") +
           QString::number(Cle().AsInteger());
}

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

int TCTable::executerUpdate() {
    QSqlQuery& q = m_connexion.Commande();
    if (!q.prepare(BuildUpdateString()))
        throw EErreur(q.lastError().text());
    BindParams();
    m_connexion.ExecuterCommande();
    return m_connexion.LignesAffectees();
}

bool TCTable::Update(const QString& listeColonnes, bool silencieux) {
    try {
        marquerColonnes(listeColonnes);
        // Columns marked but missing from this database: nothing the table can hold changes.
        bool marquee = false, ecrite = false;
        for (size_t i = 1; i < m_champs.size(); ++i) {
            marquee = marquee || m_champs[i]->Modifie;
            ecrite = ecrite || (m_champs[i]->Modifie && colonneEcrite(*m_champs[i]));
        }
        if (marquee && !ecrite)
            return true;
        const int lignes = executerUpdate();
        return lignes == 0 || lignes == 1;
    } catch (const EErreur& e) {
        if (!silencieux)
            MessageApp(
                nullptr,
                QStringLiteral("Impossible de mettre à jour l'enregistrement dans la table ") +
                    m_table + QStringLiteral("\r\n") + e.message(),
                QStringLiteral("*APP*"), MsgFlag::Ok);
        throw;
    }
}

void TCTable::Delete(int cle, bool avecTransaction, bool nombreQuelconque) {
    const QString sql = QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") +
                        Cle().Nom + QStringLiteral(" = ") + QString::number(cle);
    const int ticket =
        avecTransaction ? m_connexion.StartTransaction(QStringLiteral("DELETE on ") + m_table) : 0;
    try {
        m_connexion.Execute(sql, false);
        if (m_connexion.LignesAffectees() != 1 && !nombreQuelconque)
            throw EErreur(QStringLiteral(
                "Le résultat de l'effacement de l'enregistrement est différent de 1."));
        if (avecTransaction)
            m_connexion.Commit(ticket);
    } catch (const EErreur& e) {
        MessageApp(nullptr,
                   QStringLiteral("Erreur survenu au DELETE de la clé ") + QString::number(cle) +
                       QStringLiteral(" sur table : ") + m_table + QStringLiteral("\r\n") +
                       e.message(),
                   QStringLiteral("*APP*"), MsgFlag::Ok);
        if (avecTransaction)
            m_connexion.Rollback(ticket);
        throw;
    }
}

// --- Mappings ---------------------------------------------------------------------------------

TCTOpt_Param_Medecin::TCTOpt_Param_Medecin(TCConnexion& connexion)
    : TCTable(QStringLiteral("OPT_PARAM_MEDECIN"), connexion) {
    AddChamp(QStringLiteral("code_param_medecin"), 0);
    AddChamp(QStringLiteral("mnemonique"), 2);
    AddChamp(QStringLiteral("code_medecin"), 0);
    AddChamp(QStringLiteral("valeur_num"), 0);
    AddChamp(QStringLiteral("valeur_chaine"), 6);
    BuildDefaultInsertString();
}

TCTGlb_Groupe::TCTGlb_Groupe(TCConnexion& connexion)
    : TCTable(QStringLiteral("GLB_GROUPE"), connexion) {
    AddChamp(QStringLiteral("code_groupe"), 0);
    AddChamp(QStringLiteral("lib_groupe"), 5);
    AddChamp(QStringLiteral("est_medecin"), 1, -1);
    AddChamp(QStringLiteral("ordre"), 1, 32767);
    AddChamp(QStringLiteral("inactif"), 1, 0);
    BuildDefaultInsertString();
}

TCTWrk_Journal::TCTWrk_Journal(TCConnexion& connexion)
    : TCTable(QStringLiteral("WRK_JOURNAL"), connexion) {
    AddChamp(QStringLiteral("code_journal"), 0);
    AddChamp(QStringLiteral("type_element"), 0);
    AddChamp(QStringLiteral("date_action"), 10);
    AddChamp(QStringLiteral("signature"), 2);
    AddChamp(QStringLiteral("descriptif"), 5);
    AddChamp(QStringLiteral("journal"), 6);
    BuildDefaultInsertString();
}
