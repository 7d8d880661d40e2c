/*
 * Maps the consultation-type tables and reads, labels, saves and deletes consultation types and
 * their task scripts. TCType_Consultations reads the types of a group or of given codes with two
 * statements and fills each type's script through TCType_Consultation::lireScript. A type's script
 * is then edited in memory: AjouterTache appends, NumeroterTaches sets the orders, and a
 * type_element below 1 marks a task for deletion. SauverScript writes it back row by row, and each
 * write step throws EErreur when a row is not written or has vanished, which ends the step before
 * later rows are written. TCDefinitionTypesConsultation ties the list of one group to the type
 * being edited.
 */
#include "clinical/CTypeConsultation.h"

#include "clinical/CQuestion.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"

#include <QHash>

namespace {
// Every CON_SCRIPT column except code_script. ecrireTache hands the key to Enregistrer separately,
// as t.code.
const QString kColonnesScript =
    QStringLiteral("code_type_cons, type_element, code_element, ordre, incidence ");

// An UPDATE that touched no row: the row may be unchanged (MySQL counts only changed rows) or
// gone. Only the second is an error.
bool ligneDisparue(TCConnexion& connexion, const QString& table, const QString& cle, int code) {
    // A non-zero count means the row was found and changed, so no extra query is needed.
    if (connexion.LignesAffectees() != 0)
        return false;
    // No row left under the key means the row was deleted after it was read. An existing but
    // unchanged row counts 1 and passes.
    return connexion.lookupInt(QStringLiteral("count(*)"), table, cle + QStringLiteral(" = :code"),
                               {{QStringLiteral(":code"), code}}) == 0;
}

// Turns a false from Enregistrer into an EErreur, so the surrounding unit stops at the first row
// that is not written.
void exigerLigne(bool ecrite) {
    if (!ecrite)
        throw EErreur(QStringLiteral("L'enregistrement n'a pas été écrit dans la base."));
}
} // namespace

// --- Mappings ----------------------------------------------------------------------------------

TCTCon_Type_Consultation::TCTCon_Type_Consultation(TCConnexion& connexion)
    : TCTable(QStringLiteral("CON_TYPE_CONSULTATION"), connexion) {
    // These fields are declared before BuildDefaultInsertString, which runs last in the
    // constructor.
    AddChamp(QStringLiteral("code_type_cons"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("options"), GenreChamp::Entier);
    BuildDefaultInsertString();
}

TCTCon_Script::TCTCon_Script(TCConnexion& connexion)
    : TCTable(QStringLiteral("CON_SCRIPT"), connexion) {
    // The same scheme as CON_TYPE_CONSULTATION: every field is declared first, and incidence is
    // the only large text.
    AddChamp(QStringLiteral("code_script"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_type_cons"), GenreChamp::Entier);
    AddChamp(QStringLiteral("type_element"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_element"), GenreChamp::Entier);
    AddChamp(QStringLiteral("ordre"), GenreChamp::Entier);
    AddChamp(QStringLiteral("incidence"), GenreChamp::GrandTexte);
    BuildDefaultInsertString();
}

// --- TCScriptItem ------------------------------------------------------------------------------

QString TCScriptItem::LibelleAffiche() const {
    // An empty label stays empty until the search has run, so a task that was never looked up is
    // not reported as deleted. For example, a Formulaire task with code_element 12 and no label
    // after the search shows "Formulaire introuvable (n° 12) : il a été supprimé."
    if (!libelle.isEmpty() || !libelleCherche)
        return libelle;
    const QString numero = QStringLiteral(" (n° ") + QString::number(code_element) +
                           QStringLiteral(") : il a été supprimé.");
    switch (type_element) {
    case Courrier:
        return QStringLiteral("Modèle de courrier introuvable") + numero;
    case Formulaire:
        return QStringLiteral("Formulaire introuvable") + numero;
    case Questionnaire:
        return QStringLiteral("Questionnaire introuvable") + numero;
    // Any other type_element ends here, including the 0 or negative value of a task marked for
    // deletion.
    default:
        return QStringLiteral("Elément inconnu") + numero;
    }
}

// --- TCType_Consultation -----------------------------------------------------------------------

TCScriptItem* TCType_Consultation::AjouterTache(int typeElement, int codeElement,
                                                const QString& texte) {
    // The code stays 0, so ecrireTache inserts the task. Its ordre stays 0 until NumeroterTaches
    // runs.
    auto tache = std::make_unique<TCScriptItem>();
    tache->type_element = typeElement;
    tache->code_element = codeElement;
    tache->libelle = texte;
    // An empty text, not NULL: the medical-records application reads the column as text.
    tache->incidence = QStringLiteral("");
    m_script.push_back(std::move(tache));
    // The returned pointer stays valid while the task is in m_script: the vector holds unique_ptr,
    // so growing it moves the pointers, not the tasks.
    return m_script.back().get();
}

void TCType_Consultation::NumeroterTaches() {
    // Marked tasks are skipped and keep their old ordre, so the kept tasks have no gap. With A, B
    // marked for deletion, and C, the orders become A=1 and C=2.
    int ordre = 0;
    for (const auto& t : m_script)
        if (!t->ASupprimer())
            t->ordre = ++ordre;
}

// A missing value falls back to 0 or an empty string. libelle is not read here, so it stays empty
// until DeterminerScriptLibelle runs.
void TCType_Consultation::lireScript(TCRecordSet& rs) {
    auto t = std::make_unique<TCScriptItem>();
    t->code = rs.AsIntegerOu(QStringLiteral("code_script"), 0);
    t->type_element = rs.AsIntegerOu(QStringLiteral("type_element"), 0);
    t->code_element = rs.AsIntegerOu(QStringLiteral("code_element"), 0);
    t->ordre = rs.AsIntegerOu(QStringLiteral("ordre"), 0);
    t->incidence = rs.AsStringOu(QStringLiteral("incidence"));
    m_script.push_back(std::move(t));
}

bool TCType_Consultation::ChargerScript(int codeType) {
    // 0 selects this type's own code. Another code loads that type's tasks into this object;
    // ecrireTache would write them under this object's code.
    const int type = codeType != 0 ? codeType : code;
    int ticket = 0;
    try {
        ticket = m_connexion.StartTransaction(QStringLiteral("TCType_Consultation.ChargerScript"));
        m_script.clear();
        std::unique_ptr<TCRecordSet> rs;
        if (m_connexion.OpenRecordSet(QStringLiteral("SELECT * from CON_SCRIPT WHERE "
                                                     "code_type_cons = :type ORDER BY ordre, "
                                                     "code_script"),
                                      rs, 0, {{QStringLiteral(":type"), type}}))
            for (; !rs->Eof(); rs->Next())
                lireScript(*rs);
        // Also reached when OpenRecordSet returns false without throwing, so scriptCharge can be
        // true over an empty script.
        scriptCharge = true;
        m_connexion.Commit(ticket);
        return true;
    } catch (...) {
        // ticket is still 0 if StartTransaction itself threw.
        m_connexion.Rollback(ticket);
        return false;
    }
}

bool TCType_Consultation::DeterminerScriptLibelle() {
    // Codes are grouped by kind so that each kind needs one IN statement, whatever the number of
    // tasks.
    QList<int> questionnaires, courriers, formulaires;
    for (const auto& t : m_script) {
        if (t->type_element == TCScriptItem::Questionnaire)
            questionnaires.append(t->code_element);
        else if (t->type_element == TCScriptItem::Courrier)
            courriers.append(t->code_element);
        else if (t->type_element == TCScriptItem::Formulaire)
            formulaires.append(t->code_element);
    }
    // Every task naming the element gets its label (a script may name an element twice).
    const auto nommer = [this](int genre, const QString& sql, const QList<int>& codes,
                               const auto& libelleDe) {
        if (codes.isEmpty())
            return;
        // ListeParametres fills p with the codes and returns the text placed inside the IN
        // parentheses, which the ")" then closes.
        TParametres p;
        const QString texte =
            sql + ListeParametres(QStringLiteral("e"), codes, p) + QStringLiteral(")");
        std::unique_ptr<TCRecordSet> rs;
        // A statement that does not open leaves this kind's labels as they were. The next kind is
        // still tried.
        if (!m_connexion.OpenRecordSet(texte, rs, 0, p))
            return;
        // Keyed by code, so one result row serves every task that names the same element.
        QHash<int, QString> libelles;
        for (; !rs->Eof(); rs->Next())
            libelles.insert(rs->AsIntegerOu(QStringLiteral("code"), 0), libelleDe(*rs));
        // An element absent from the result, deleted since, leaves its tasks' labels untouched.
        for (const auto& t : m_script)
            if (t->type_element == genre && libelles.contains(t->code_element))
                t->libelle = libelles.value(t->code_element);
    };
    const QString lieu = QStringLiteral("TCType_Consultation.DeterminerScriptLibelle");
    const bool reussi = ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement des libellés des éléments lié à la "
                       "consultation.\r\nmessage : "),
        true, [&] {
            nommer(TCScriptItem::Questionnaire,
                   QStringLiteral("SELECT code_questionnaire AS code, libelle FROM "
                                  "QUE_QUESTIONNAIRE WHERE code_questionnaire in ("),
                   questionnaires,
                   [](const TCRecordSet& rs) { return rs.AsStringOu(QStringLiteral("libelle")); });
            nommer(TCScriptItem::Courrier,
                   QStringLiteral("SELECT code_modele_courrier AS code, nom_fichier, libelle FROM "
                                  "COU_MODELE_COURRIER WHERE code_modele_courrier in ("),
                   courriers, [](const TCRecordSet& rs) {
                       // A letter model with a blank label is shown by its file name instead.
                       const QString libelle = rs.AsStringOu(QStringLiteral("libelle"));
                       return libelle.trimmed().isEmpty()
                                  ? rs.AsStringOu(QStringLiteral("nom_fichier"))
                                  : libelle;
                   });
            nommer(TCScriptItem::Formulaire,
                   QStringLiteral("SELECT code_formulaire AS code, nom FROM FTD_FORMULAIRE "
                                  "WHERE code_formulaire in ("),
                   formulaires,
                   [](const TCRecordSet& rs) { return rs.AsStringOu(QStringLiteral("nom")); });
        });
    // Only a complete success marks the labels as looked for. Until then, LibelleAffiche never
    // reports an element as deleted.
    if (reussi)
        for (const auto& t : m_script)
            t->libelleCherche = true;
    return reussi;
}

bool TCType_Consultation::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCType_Consultation.Sauver");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde du type de consultation.\r\nerr : "),
        avecTransaction, [this] {
            TCTCon_Type_Consultation table(m_connexion);
            // Taken before Enregistrer runs, so a row just inserted is not checked for having
            // vanished.
            const bool nouveau = code <= 0;
            exigerLigne(table.Enregistrer(
                code, m_garde, QStringLiteral("code_groupe, libelle,options"), [&](bool) {
                    table.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(code_groupe);
                    table.FieldByName(QStringLiteral("libelle")).SetAsString(libelle);
                    table.FieldByName(QStringLiteral("options")).SetAsInteger(options);
                }));
            // Renaming a type that another station deleted would write nothing.
            if (!nouveau && ligneDisparue(m_connexion, QStringLiteral("CON_TYPE_CONSULTATION"),
                                          QStringLiteral("code_type_cons"), code))
                throw EErreur(QStringLiteral("Le type de consultation « ") + libelle +
                              QStringLiteral(" » n'existe plus : il a été supprimé depuis un "
                                             "autre poste."));
        });
}

void TCType_Consultation::ecrireTache(TCTCon_Script& table, TCScriptItem& t) {
    // The kind is checked first: a marked task is never written, only deleted.
    if (t.ASupprimer()) {
        // Exactly one row must go.
        if (t.code > 0)
            table.Delete(t.code, false, false);
        // A marked task that was never stored (code 0 or below) is dropped without any statement.
        return;
    }
    const bool nouvelle = t.code <= 0;
    // code_type_cons is always this type's code, on insert as on update.
    exigerLigne(table.Enregistrer(t.code, t.m_garde, kColonnesScript, [&](bool) {
        table.FieldByName(QStringLiteral("code_type_cons")).SetAsInteger(code);
        table.FieldByName(QStringLiteral("type_element")).SetAsInteger(t.type_element);
        table.FieldByName(QStringLiteral("code_element")).SetAsInteger(t.code_element);
        table.FieldByName(QStringLiteral("ordre")).SetAsInteger(t.ordre);
        table.FieldByName(QStringLiteral("incidence")).SetAsString(t.incidence);
    }));
    // Checked only for rows that already existed, because an update that changes nothing also
    // reports zero rows.
    if (!nouvelle && ligneDisparue(m_connexion, QStringLiteral("CON_SCRIPT"),
                                   QStringLiteral("code_script"), t.code))
        throw EErreur(QStringLiteral("La tâche « ") + t.LibelleAffiche() +
                      QStringLiteral(" » n'existe plus : elle a été supprimée depuis un autre "
                                     "poste."));
}

// Tasks are written in script order. The first EErreur leaves the loop, so later tasks are not
// written by this call.
void TCType_Consultation::ecrireScript(TCTCon_Script& table) {
    for (const auto& t : m_script)
        ecrireTache(table, *t);
    // The deleted tasks leave the script; they come back if the unit rolls back.
    RetirerJusquAuRetourArriere(m_connexion, m_garde, m_script,
                                [](const TCScriptItem& t) { return t.ASupprimer(); });
}

// ordre is written as the tasks hold it; NumeroterTaches is not called here.
bool TCType_Consultation::SauverScript(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCType_Consultation.SauverScript");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Une erreur est survenue durant la sauvegarde des tâches "
                                        "associées à la consultation.\r\nmessage : "),
                         avecTransaction, [this] {
                             TCTCon_Script table(m_connexion);
                             ecrireScript(table);
                         });
}

// Marks every task for deletion, lets ecrireScript remove the stored ones, then deletes any
// remaining script rows and the type's row.
bool TCType_Consultation::Supprimer(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCType_Consultation.Supprimer");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la suppression du type de consultation.\r\nerr : "),
        avecTransaction, [this] {
            // A failed deletion leaves the type and its tasks as they were.
            std::vector<std::pair<TCScriptItem*, int>> genres;
            // Setting type_element to -1 marks each task, so ecrireScript deletes its stored row
            // and drops it from the script. The original kinds are kept for restoring.
            for (const auto& t : m_script) {
                genres.emplace_back(t.get(), t->type_element);
                t->type_element = -1;
            }
            const int ancienCode = code;
            // genres and the old code are captured by value, because the lambda handed to
            // AuRetourArriere runs after this scope has ended. It puts back each task's kind and
            // the type's code.
            m_connexion.AuRetourArriere(m_garde.proteger([this, genres, ancienCode] {
                for (const auto& [tache, genre] : genres)
                    tache->type_element = genre;
                code = ancienCode;
            }));
            TCTCon_Script script(m_connexion);
            ecrireScript(script);
            // Tasks that another station added to the type go with it.
            if (code > 0) {
                SupprimerAvecHistorique(m_connexion, {QStringLiteral("CON_SCRIPT"),
                                                      {QStringLiteral("code_script")},
                                                      {QStringLiteral("incidence")},
                                                      QStringLiteral("code_type_cons = :type"),
                                                      {{QStringLiteral(":type"), code}}});
                // The type's row goes last, after the rows of CON_SCRIPT that name it.
                TCTCon_Type_Consultation(m_connexion).Delete(code, false, false);
            }
            // Also reached by a type that was never stored: then no CON_TYPE_CONSULTATION row is
            // touched.
            code = 0;
        });
}

// --- TCType_Consultations ----------------------------------------------------------------------

QString TCType_Consultations::Condition(int codeGroupe, const QList<int>& codes,
                                        TParametres& parametres) {
    // Each condition is bracketed and the conditions are joined by AND. With codeGroupe 3 and
    // codes {7, 9} it gives the group clause AND the IN clause; with 0 and no codes it gives an
    // empty string, which means no WHERE.
    QStringList conditions;
    if (codeGroupe > 0) {
        conditions.append(QStringLiteral("( code_groupe = :groupe ) "));
        parametres.append({QStringLiteral(":groupe"), codeGroupe});
    }
    if (!codes.isEmpty())
        conditions.append(QStringLiteral("( code_type_cons in (") +
                          ListeParametres(QStringLiteral("t"), codes, parametres) +
                          QStringLiteral("))"));
    return conditions.join(QStringLiteral(" AND "));
}

bool TCType_Consultations::Charger(int codeGroupe, const QList<int>& codes) {
    int ticket = 0;
    try {
        ticket = m_connexion.StartTransaction(QStringLiteral("TCType_Consultations.Charger"));
        // lire appends to m_items, which is not cleared here; callers call Vider first to replace
        // the list.
        lire(codeGroupe, codes);
        m_connexion.Commit(ticket);
        return true;
    } catch (...) {
        m_connexion.Rollback(ticket);
        return false;
    }
}

// Two statements whatever the number of types: the types, then all their tasks.
void TCType_Consultations::lire(int codeGroupe, const QList<int>& codes) {
    TParametres p;
    const QString condition = Condition(codeGroupe, codes, p);
    // The same WHERE and the same parameters serve both statements, so inside one transaction the
    // subquery selects the types the first statement read.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    std::unique_ptr<TCRecordSet> rs;
    QHash<int, TCType_Consultation*> lus;
    std::vector<TCType_Consultation*> ordre;
    if (m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM CON_TYPE_CONSULTATION ") + where +
                                      QStringLiteral(" ORDER BY libelle"),
                                  rs, 0, p)) {
        for (; !rs->Eof(); rs->Next()) {
            auto type = std::make_unique<TCType_Consultation>(m_connexion);
            type->code = rs->AsIntegerOu(QStringLiteral("code_type_cons"), 0);
            type->code_groupe = rs->AsIntegerOu(QStringLiteral("code_groupe"), 0);
            type->libelle = rs->AsStringOu(QStringLiteral("libelle"));
            type->options = rs->AsIntegerOu(QStringLiteral("options"), 0);
            // lus maps each code to its type for the task pass. ordre holds only the types read by
            // this call, not those already in m_items.
            lus.insert(type->code, type.get());
            ordre.push_back(type.get());
            m_items.push_back(std::move(type));
        }
    }
    // No type read, so the task statement is skipped.
    if (ordre.empty())
        return;
    // Rows come sorted by type, then ordre, then code_script, so each script is appended in order.
    // A row whose type is not in lus is ignored.
    if (m_connexion.OpenRecordSet(
            QStringLiteral("SELECT * FROM CON_SCRIPT WHERE code_type_cons IN (SELECT "
                           "code_type_cons FROM CON_TYPE_CONSULTATION") +
                where + QStringLiteral(") ORDER BY code_type_cons, ordre, code_script"),
            rs, 0, p))
        for (; !rs->Eof(); rs->Next())
            if (TCType_Consultation* type =
                    lus.value(rs->AsIntegerOu(QStringLiteral("code_type_cons"), 0)))
                type->lireScript(*rs);
    // A type with no task is marked loaded too.
    for (TCType_Consultation* type : ordre)
        type->scriptCharge = true;
}

// The first match by code, or nullptr. Several unstored types share code 0, so 0 finds only the
// first of them.
TCType_Consultation* TCType_Consultations::ParCode(int code) const {
    for (const auto& t : m_items)
        if (t->code == code)
            return t.get();
    return nullptr;
}

// Compared by address; -1 when the type is absent.
int TCType_Consultations::IndexDe(const TCType_Consultation* type) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == type)
            return static_cast<int>(i);
    return -1;
}

// Takes ownership. The pointer returned stays valid until Retirer or Vider.
TCType_Consultation* TCType_Consultations::Ajouter(std::unique_ptr<TCType_Consultation> type) {
    m_items.push_back(std::move(type));
    return m_items.back().get();
}

bool TCType_Consultations::Retirer(TCType_Consultation* type) {
    const int i = IndexDe(type);
    if (i < 0)
        return false;
    // erase destroys the type, so pointers to it, such as TCDefinitionTypesConsultation::Courant,
    // must be dropped beforehand.
    m_items.erase(m_items.begin() + i);
    return true;
}

// --- TCDefinitionTypesConsultation -------------------------------------------------------------

bool TCDefinitionTypesConsultation::Charger() {
    // Courant is cleared before Vider frees the types it may point to.
    Courant = nullptr;
    Types.Vider();
    return Types.Charger(code_groupe);
}

bool TCDefinitionTypesConsultation::Sauver(bool avecTransaction) {
    // Having no current type counts as success.
    return !Courant || Courant->SauverScript(avecTransaction);
}
