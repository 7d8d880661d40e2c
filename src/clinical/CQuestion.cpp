/*
 * Builds and runs the read queries for questionnaires and questions. Each Requete function
 * assembles a statement with named parameters and picks its clauses from the arguments. The
 * matching Charger runs that statement through ExecuterUnite and appends one object per row.
 * Neither Charger empties its list first, so a caller that wants a fresh list calls Vider
 * beforehand. ListeParametres turns a list of codes into an IN list of bound parameters.
 */
#include "clinical/CQuestion.h"

#include "core/Erreur.h"

namespace {
// The selected columns after the code, then the FROM clause. The trailing space lets each caller
// append a JOIN, WHERE or ORDER BY directly. Each caller adds the code column itself, qualified in
// the join, where both tables have code_questionnaire.
const QString kColonnesQuestionnaire =
    QStringLiteral("libelle, est_super, hidden, fenetre_destination FROM QUE_QUESTIONNAIRE ");

// Integer value of a column, with 0 as the fallback.
int entier(const TCRecordSet& rs, const QString& colonne) {
    return rs.AsIntegerOu(colonne, 0);
}
} // namespace

// Names are numbered from 0 on each call and appended to parametres without clearing it. With
// prefix "q" and codes {7, 12}, it returns ":q0, :q1" and adds (":q0", 7) and (":q1", 12). Empty
// codes give an empty string and add nothing.
QString ListeParametres(const QString& prefixe, const QList<int>& codes, TParametres& parametres) {
    QStringList noms;
    for (int i = 0; i < codes.size(); ++i) {
        const QString nom = QLatin1Char(':') + prefixe + QString::number(i);
        noms.append(nom);
        parametres.append({nom, codes.at(i)});
    }
    return noms.join(QStringLiteral(", "));
}

// --- TCQuestionnaire ---------------------------------------------------------------------------

void TCQuestionnaire::AssignerChamps(const TCRecordSet& rs) {
    code_questionnaire = entier(rs, QStringLiteral("code_questionnaire"));
    libelle = rs.AsStringOu(QStringLiteral("libelle"));
    // est_super is true only for -1, while hidden below is true for any non-zero value.
    est_super = entier(rs, QStringLiteral("est_super")) == -1;
    sous_questionnaire = rs.AsStringOu(QStringLiteral("sous_questionnaire"));
    hidden = entier(rs, QStringLiteral("hidden")) != 0;
    unique_id = rs.AsStringOu(QStringLiteral("unique_id"));
    mode_sauvegarde = entier(rs, QStringLiteral("mode_sauvegarde"));
    fusion = rs.AsStringOu(QStringLiteral("fusion"));
    lancer_formulaire = entier(rs, QStringLiteral("lancer_formulaire"));
    fenetre_destination = entier(rs, QStringLiteral("fenetre_destination"));
    question_date_reference = entier(rs, QStringLiteral("question_date_reference"));
    duree_validite = entier(rs, QStringLiteral("duree_validite"));
    type_duree_validite = entier(rs, QStringLiteral("type_duree_validite"));
    int_libre = entier(rs, QStringLiteral("int_libre"));
    libelle_consult = rs.AsStringOu(QStringLiteral("libelle_consult"));
}

// --- TCQuestionnaires --------------------------------------------------------------------------

QString TCQuestionnaires::Requete(bool visiblesSeulement, const QList<int>& codes, int codeQuestion,
                                  TParametres* parametres) {
    TParametres p;
    QString sql;
    // A positive codeQuestion wins over codes, and codes win over visiblesSeulement. With
    // codeQuestion 5 and codes {3}, the statement is the join bound to :question = 5, and the
    // codes are ignored.
    if (codeQuestion > 0) {
        sql = QStringLiteral("SELECT QUE_QUESTIONNAIRE.code_questionnaire, ") +
              kColonnesQuestionnaire +
              QStringLiteral("INNER JOIN QUE_TC_QUESTIONNAIRE_QUESTION ON "
                             "QUE_QUESTIONNAIRE.code_questionnaire = "
                             "QUE_TC_QUESTIONNAIRE_QUESTION.code_questionnaire "
                             "WHERE code_question = :question ORDER BY libelle");
        p.append({QStringLiteral(":question"), codeQuestion});
    } else if (!codes.isEmpty()) {
        // With codes {3, 9}, this reads "WHERE code_questionnaire IN (:q0, :q1) ORDER BY libelle".
        sql = QStringLiteral("SELECT code_questionnaire, ") + kColonnesQuestionnaire +
              QStringLiteral("WHERE code_questionnaire IN (") +
              ListeParametres(QStringLiteral("q"), codes, p) + QStringLiteral(") ORDER BY libelle");
    } else {
        sql = QStringLiteral("SELECT code_questionnaire, ") + kColonnesQuestionnaire +
              (visiblesSeulement ? QStringLiteral("WHERE hidden = 0 ") : QString()) +
              QStringLiteral("ORDER BY libelle");
    }
    // The bound values are copied out only when the caller asks for them; the statement is the
    // same either way.
    if (parametres)
        *parametres = p;
    return sql;
}

bool TCQuestionnaires::Charger(bool visiblesSeulement, const QList<int>& codes, int codeQuestion) {
    const QString lieu = QStringLiteral("TCQuestionnaires.Charger");
    // Appends to m_items without clearing it, and always passes true as the transaction flag.
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la liste des questionnaires\r\n"), true, [&] {
            TParametres p;
            const QString sql = Requete(visiblesSeulement, codes, codeQuestion, &p);
            std::unique_ptr<TCRecordSet> rs;
            if (!m_connexion.OpenRecordSet(sql, rs, 0, p))
                return;
            for (; !rs->Eof(); rs->Next()) {
                auto q = std::make_unique<TCQuestionnaire>();
                q->AssignerChamps(*rs);
                m_items.push_back(std::move(q));
            }
        });
}

// Linear search: the first questionnaire with that code, or nullptr when there is none.
TCQuestionnaire* TCQuestionnaires::ParCode(int code) const {
    for (const auto& q : m_items)
        if (q->code_questionnaire == code)
            return q.get();
    return nullptr;
}

// --- TCQuestions -------------------------------------------------------------------------------

QString TCQuestions::Requete(int typeQuestion, int classeQuestion, bool formeCourte,
                             const QString& filtre, TParametres* parametres) {
    TParametres p;
    QString sql = formeCourte ? QStringLiteral("SELECT code_question, code_classe_question, "
                                               "libelle, type_question ")
                              : QStringLiteral("SELECT * ");
    sql += QStringLiteral("FROM QUE_QUESTION ");
    QStringList conditions;
    // Non-positive type or class codes add no condition, so Requete(0, 0, true, QString()) selects
    // every question in short form.
    if (typeQuestion > 0) {
        conditions.append(QStringLiteral(" (type_question = :type) "));
        p.append({QStringLiteral(":type"), typeQuestion});
    }
    if (classeQuestion > 0) {
        conditions.append(QStringLiteral(" (code_classe_question = :classe) "));
        p.append({QStringLiteral(":classe"), classeQuestion});
    }
    // "#USER#" is a marker, not a pattern: it replaces the label filter with question_user_group >
    // 0 and binds nothing. Any other non-empty filter is bound unchanged as a LIKE pattern against
    // the lowered label, so the caller supplies its own wildcards.
    if (filtre == QStringLiteral("#USER#")) {
        conditions.append(QStringLiteral(" (question_user_group > 0) "));
    } else if (!filtre.isEmpty()) {
        conditions.append(QStringLiteral("(lower(libelle) LIKE lower(:filtre)) "));
        p.append({QStringLiteral(":filtre"), filtre});
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral("AND"));
    sql += QStringLiteral(" ORDER BY libelle");
    if (parametres)
        *parametres = p;
    return sql;
}

bool TCQuestions::Charger(int typeQuestion, int classeQuestion, bool avecTransaction,
                          bool formeCourte, const QString& filtre) {
    const QString lieu = QStringLiteral("TCQuestions.Charger");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la liste des questions.\r\nDétails : "),
        avecTransaction, [&] {
            TParametres p;
            const QString sql = Requete(typeQuestion, classeQuestion, formeCourte, filtre, &p);
            std::unique_ptr<TCRecordSet> rs;
            if (!m_connexion.OpenRecordSet(sql, rs, 0, p))
                return;
            for (; !rs->Eof(); rs->Next()) {
                std::unique_ptr<TCQuestionSmall> q;
                // The short form creates a TCQuestionSmall. The full form creates a TCQuestion and
                // also reads question_user_group. Both then fill the four shared fields through
                // the base pointer.
                if (formeCourte) {
                    q = std::make_unique<TCQuestionSmall>();
                } else {
                    auto complete = std::make_unique<TCQuestion>();
                    complete->question_user_group =
                        rs->AsIntegerOu(QStringLiteral("question_user_group"), 0);
                    q = std::move(complete);
                }
                q->code_question = rs->AsIntegerOu(QStringLiteral("code_question"), 0);
                q->code_classe_question =
                    rs->AsIntegerOu(QStringLiteral("code_classe_question"), 0);
                q->libelle = rs->AsStringOu(QStringLiteral("libelle"));
                q->type_question = rs->AsIntegerOu(QStringLiteral("type_question"), 0);
                m_items.push_back(std::move(q));
            }
        });
}
