#pragma once

#include <QList>
#include <QString>

class TCConnexion;
class TCGlobaleOption;
class TCOptionItem;

// A question offered to the laboratory-results module: its code and its label.
struct TQuestionHPrim {
    int code = 0;
    QString libelle;
};

// The settings of the laboratory-results (HPRIM) module: practice options read by the module
// that files the results.
class TCParametresHPrim {
public:
    static const QString TitreDefaut;
    // type_question of the questions holding a name, and of those holding a date.
    static constexpr int TypeTexte = 5;
    static constexpr int TypeDate = 3;

    TCParametresHPrim(TCConnexion& connexion, TCGlobaleOption& options)
        : m_connexion(connexion), m_options(options) {}

    // Codes of QUE_QUESTION; 0 = not used.
    int qPrenom = 0;
    int qNom = 0;
    int qDate = 0;
    QString titre;
    int ageMin = 0;
    // The automatic search: false "Collatéraux", true the date question.
    bool ageModeQuestion = false;
    bool archivage = false;

    QList<TQuestionHPrim> questionsTexte;
    QList<TQuestionHPrim> questionsDate;

    // Creates the missing options with their defaults, then reads them.
    bool Charger();
    // The questions of both types, by label, in their own unit of work; false after an error
    // (reported).
    bool ChargerQuestions();
    // Writes the seven options; false as soon as one is not written (reported by the option).
    bool Sauver(bool avecTransaction);

private:
    TCOptionItem* option(const QString& mnemonique);
    QList<TQuestionHPrim> questions(int type);

    TCConnexion& m_connexion;
    TCGlobaleOption& m_options;
};
