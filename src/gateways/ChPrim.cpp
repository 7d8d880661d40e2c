/*
 * Reads and writes the settings of the laboratory-results module, which are kept as practice
 * options in the shared TCGlobaleOption under fixed mnemonics, and lists the candidate questions
 * from QUE_QUESTION. Charger first makes sure the options exist, then copies their values into the
 * public fields. Sauver writes those fields back one option at a time. ChargerQuestions fills the
 * two public question lists, the name-type and the date-type questions, inside one unit of work.
 */
#include "gateways/ChPrim.h"

#include "core/CConnexion.h"
#include "settings/COption.h"

const QString TCParametresHPrim::TitreDefaut =
    QStringLiteral("Le %date_jour résultat %labo du %date_resultat (%utilisateur)");

namespace {
const QString kQNom = QStringLiteral("HPR_QNOM");
const QString kQPrenom = QStringLiteral("HPR_QPRENOM");
const QString kQDate = QStringLiteral("HPR_QDATE");
const QString kTitre = QStringLiteral("HPR_CHAINE_TITRE");
const QString kAgeMin = QStringLiteral("HPR_AGE_MIN");
const QString kAgeMode = QStringLiteral("HPT_AGE_MODE");
const QString kArchivage = QStringLiteral("HPR_ARCDB");
} // namespace

TCOptionItem* TCParametresHPrim::option(const QString& mnemonique) {
    TCOptionItem* item = nullptr;
    // Find reports through its bool and out-parameter; an unknown mnemonic gives nullptr.
    return m_options.Find(mnemonique, item) ? item : nullptr;
}

bool TCParametresHPrim::Charger() {
    // Only the title option gets a non-empty default string; the others are created with an empty
    // string and value 0.
    for (const QString& m : {kQNom, kQPrenom, kQDate, kTitre, kAgeMin, kAgeMode})
        m_options.Ajouter(m, m == kTitre ? TitreDefaut : QString(), true, 0);
    const auto num = [this](const QString& m) {
        const TCOptionItem* o = option(m);
        // A missing option reads as 0, meaning "not used" for the question codes.
        return o ? o->valeur_num : 0;
    };
    qNom = num(kQNom);
    qPrenom = num(kQPrenom);
    qDate = num(kQDate);
    const TCOptionItem* t = option(kTitre);
    // A missing title option falls back to TitreDefaut rather than to an empty title.
    titre = t ? t->valeur_chaine : TitreDefaut;
    ageMin = num(kAgeMin);
    ageModeQuestion = num(kAgeMode) != 0;
    // Archiving is on only for the stored value -1; for example 1 or 0 both give false.
    archivage = num(kArchivage) == -1;
    return true;
}

QList<TQuestionHPrim> TCParametresHPrim::questions(int type) {
    QList<TQuestionHPrim> liste;
    std::unique_ptr<TCRecordSet> rs;
    // On an open failure the empty list is returned, so callers cannot tell this apart from "no
    // question of that type".
    if (!m_connexion.OpenRecordSet(QStringLiteral("SELECT code_question, code_classe_question, "
                                                  "libelle, type_question FROM QUE_QUESTION "
                                                  "WHERE type_question = :type ORDER BY libelle"),
                                   rs, 0, {{QStringLiteral("type"), type}}))
        return liste;
    for (; !rs->Eof(); rs->Next())
        liste.append({rs->AsInteger(QStringLiteral("code_question")),
                      rs->AsStringOu(QStringLiteral("libelle"))});
    return liste;
}

bool TCParametresHPrim::ChargerQuestions() {
    const QString lieu = QStringLiteral("TCQuestions.Charger");
    QList<TQuestionHPrim> texte, date;
    const bool lu = ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la liste des questions.\r\nDétails : "), true,
        [&] {
            texte = questions(TypeTexte);
            date = questions(TypeDate);
        });
    // The locals are copied even after a failure; if the date query throws, questionsTexte still
    // gets the text questions and questionsDate is left empty.
    questionsTexte = texte;
    questionsDate = date;
    return lu;
}

bool TCParametresHPrim::Sauver(bool avecTransaction) {
    // Ajouter returns the option, created if absent; the value is set and the option saved, with
    // sienne passed on as the option's own-transaction flag.
    const auto ecrire = [&](const QString& m, int valeur, bool sienne) {
        TCOptionItem* o = m_options.Ajouter(m, QString(), avecTransaction, valeur);
        o->valeur_num = valeur;
        return o->Sauver(sienne);
    };
    // Short-circuit order: the first option that fails to save stops the rest, so later options
    // keep their old stored values.
    if (!ecrire(kQNom, qNom, avecTransaction) || !ecrire(kQPrenom, qPrenom, avecTransaction) ||
        !ecrire(kQDate, qDate, avecTransaction))
        return false;
    TCOptionItem* t = m_options.Ajouter(kTitre, TitreDefaut, avecTransaction, 0);
    t->valeur_chaine = titre;
    if (!t->Sauver(avecTransaction))
        return false;
    // The archive flag is stored as -1 or 0, matching the test in Charger, and is always saved in
    // its own transaction, as are the two age options after it.
    TCOptionItem* a = m_options.GetOptionDefaut(kArchivage, 0);
    a->valeur_num = archivage ? -1 : 0;
    return a->Sauver(true) && ecrire(kAgeMin, ageMin, true) &&
           ecrire(kAgeMode, ageModeQuestion ? 1 : 0, true);
}
