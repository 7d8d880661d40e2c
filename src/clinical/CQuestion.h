#pragma once

#include "core/CConnexion.h"

#include <QString>

#include <memory>
#include <vector>

class TCRecordSet;

// One questionnaire of the medical-records application (a row of QUE_QUESTIONNAIRE), read only.
class TCQuestionnaire {
public:
    int code_questionnaire = 0;
    QString libelle;
    bool est_super = false; // the column holds -1
    QString sous_questionnaire;
    bool hidden = false; // not 0
    QString unique_id;
    int mode_sauvegarde = 0;
    QString fusion;
    int lancer_formulaire = 0;
    int fenetre_destination = 0;
    int question_date_reference = 0;
    int duree_validite = 0;
    int type_duree_validite = 0;
    int int_libre = 0;
    QString libelle_consult;

    // Reads the columns the result has; NULL texts read as empty, NULL numbers as 0.
    void AssignerChamps(const TCRecordSet& rs);
};

// The questionnaires offered as choices. Loading appends: the list is never emptied by it.
class TCQuestionnaires {
public:
    explicit TCQuestionnaires(TCConnexion& connexion) : m_connexion(connexion) {}

    // The first statement that applies: the questionnaires holding question codeQuestion (when
    // positive), those of the codes given, the visible ones, or all; by label. False after a
    // reported error (the rows read before it stay).
    bool Charger(bool visiblesSeulement, const QList<int>& codes = {}, int codeQuestion = 0);
    // The statement Charger runs, with its bound values.
    static QString Requete(bool visiblesSeulement, const QList<int>& codes, int codeQuestion,
                           TParametres* parametres = nullptr);

    int Count() const { return static_cast<int>(m_items.size()); }
    TCQuestionnaire* Item(int i) const { return m_items.at(static_cast<size_t>(i)).get(); }
    TCQuestionnaire* ParCode(int code) const;
    void Vider() { m_items.clear(); }

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCQuestionnaire>> m_items;
};

// A question: the short form reads four columns.
class TCQuestionSmall {
public:
    virtual ~TCQuestionSmall() = default;

    int code_question = 0;
    int code_classe_question = 0;
    QString libelle;
    int type_question = 0;
};

// A question read in full (every column of QUE_QUESTION).
class TCQuestion : public TCQuestionSmall {
public:
    int question_user_group = 0;
};

class TCQuestions {
public:
    explicit TCQuestions(TCConnexion& connexion) : m_connexion(connexion) {}

    // The questions of a type and of a class (codes <= 0 not used), matching the filter (a LIKE
    // pattern on the label, without regard to case; "#USER#" for the questions of a user group),
    // by label. Appends. False after a reported error.
    bool Charger(int typeQuestion, int classeQuestion, bool avecTransaction, bool formeCourte,
                 const QString& filtre = QString());
    // The statement Charger runs, with its bound values.
    static QString Requete(int typeQuestion, int classeQuestion, bool formeCourte,
                           const QString& filtre, TParametres* parametres = nullptr);

    int Count() const { return static_cast<int>(m_items.size()); }
    // A question of the full form is a TCQuestion.
    TCQuestionSmall* Item(int i) const { return m_items.at(static_cast<size_t>(i)).get(); }
    void Vider() { m_items.clear(); }

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCQuestionSmall>> m_items;
};

// ", "-joined named parameters ":<prefixe>0, :<prefixe>1..." bound to the codes, for an IN list.
QString ListeParametres(const QString& prefixe, const QList<int>& codes, TParametres& parametres);
