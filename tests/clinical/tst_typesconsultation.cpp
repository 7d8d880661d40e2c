// Consultation types and their scripts of tasks; the read-only catalogues of questionnaires,
// questions and forms they draw from.

#include "clinical/CQuestion.h"
#include "clinical/CTablesFormulaire.h"
#include "clinical/CTypeConsultation.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

namespace {
// Builds a null QVariant that still carries the int type, so a bound parameter is written as a
// typed NULL rather than an invalid variant.
QVariant entierNul() {
    return QVariant(QMetaType::fromType<int>());
}
// Text counterpart of entierNul(), for NULL string columns such as libelle or incidence.
QVariant texteNul() {
    return QVariant(QMetaType::fromType<QString>());
}
// Rows come back from lignes() as "code|groupe|libelle|options", for example "2|1|Autre|0". They
// are ordered by key, so a comparison does not depend on the backend's row order.
const QString kLibelleSql = QStringLiteral("SELECT code_type_cons, code_groupe, libelle, options "
                                           "FROM CON_TYPE_CONSULTATION ORDER BY code_type_cons");
const QString kScriptSql =
    QStringLiteral("SELECT code_script, code_type_cons, type_element, code_element, ordre, "
                   "incidence FROM CON_SCRIPT ORDER BY code_script");
} // namespace

// Qt Test case run once per available database backend. Each *_data slot adds the "base" column
// that ouvrir() fetches, so every test function with such a slot repeats for each backend.
class TestTypesConsultation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every row of every test function and drops the per-row context, so the next row
    // starts without leftover messages or connection state.
    void cleanup();
    // Runs once at the end. Only here are the per-backend connections released, so they are shared
    // by all rows.
    void cleanupTestCase();

    void questionnaires_data() { BasesTest::ajouterDonnees(); }
    void questionnaires();
    void requetesQuestionnaires();
    void questions_data() { BasesTest::ajouterDonnees(); }
    void questions();
    void formulaires_data() { BasesTest::ajouterDonnees(); }
    void formulaires();

    void charger_data() { BasesTest::ajouterDonnees(); }
    void charger();
    void libelles_data() { BasesTest::ajouterDonnees(); }
    void libelles();
    void sauverType_data() { BasesTest::ajouterDonnees(); }
    void sauverType();
    void sauverScript_data() { BasesTest::ajouterDonnees(); }
    void sauverScript();
    // Has its own data function because it adds a second column, miseAJour, next to "base".
    void sauverScriptEchoue_data();
    void sauverScriptEchoue();
    void supprimer_data() { BasesTest::ajouterDonnees(); }
    void supprimer();
    void supprimerEchoue_data() { BasesTest::ajouterDonnees(); }
    void supprimerEchoue();
    // Has no data function: it runs once, against a connection with no base behind it.
    void erreurs();

private:
    // Returns false when the current row's backend has no connection. Tests then return early and
    // the row passes without checks.
    bool ouvrir();
    void executer(const QString& sql, const TParametres& p = {});
    // An invalid QVariant for groupe or libelle is stored as a typed NULL. For example, type(4,
    // QVariant(), QVariant()) inserts a type with no group and no label.
    void type(int code, const QVariant& groupe, const QVariant& libelle, int options = 0);
    // The default incidence is a QString() wrapped in a valid QVariant, so it is bound as text.
    // Only an explicit QVariant() gives NULL, as task 11 in charger() does.
    void tache(int code, int type, int genre, int element, int ordre,
               const QVariant& incidence = QString());
    void questionnaire(int code, const QString& libelle, int super, int cache);
    // A null maitre or statut becomes NULL. Only form code 2 gets label_release "v2"; every other
    // form gets NULL there.
    void formulaire(int code, const QString& nom, const QVariant& maitre, const QVariant& statut,
                    int ordre, int typePage = 0);
    void modele(int code, const QString& fichier, const QVariant& libelle);
    QStringList lignes(const QString& sql) { return LignesRequete(cnx(), sql); }
    // Checks the most recent reported error, not the first one.
    void verifierErreur(const QString& emplacement, const QString& debut);
    // Collects LibelleAffiche() of every task in script order, which is the text a page would
    // show.
    static QStringList libellesTaches(const TCType_Consultation& t);

    TBasesParBackend m_bases;
    // Set only by erreurs(); the other tests run without platform doubles.
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    std::unique_ptr<TContexteTest> m_ctx;
    // Dereferences m_ctx, so it is only usable after ouvrir() succeeded or erreurs() built a
    // context. The same holds for cnx() and messages().
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
};

void TestTypesConsultation::cleanup() {
    m_ctx.reset();
    m_plateforme.reset();
}

void TestTypesConsultation::cleanupTestCase() {
    m_bases.clear();
}

// Reuses the backend connection kept in m_bases and gives it a fresh test context. Tables are
// emptied here rather than in cleanup(), so a row's data can still be inspected until the next row
// opens.
bool TestTypesConsultation::ouvrir() {
    QFETCH(QString, base);
    TCConnexion* connexion = m_bases.connexion(base);
    // No context is created in this case, and the accessors must not be used afterwards.
    if (!connexion)
        return false;
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Empties every table the fixtures or the tested classes touch, because the connection, and so
    // the data, is shared between rows and test functions.
    for (const char* table :
         {"CON_TYPE_CONSULTATION", "CON_SCRIPT", "QUE_QUESTIONNAIRE", "QUE_QUESTION",
          "QUE_TC_QUESTIONNAIRE_QUESTION", "FTD_FORMULAIRE", "COU_MODELE_COURRIER"})
        executer(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // The fixtures write their own keys: the generators start above them (Firebird).
    for (const char* generateur : {"GCON_TYPE_CONSULTATION", "GCON_SCRIPT"})
        cnx().GenerateurFix(QString::fromLatin1(generateur), 10000);
    return true;
}

void TestTypesConsultation::executer(const QString& sql, const TParametres& p) {
    cnx().Execute(sql, false, p);
}

// The parameter names :c, :g, :l and :o must match the keys of the TParametres list below.
void TestTypesConsultation::type(int code, const QVariant& groupe, const QVariant& libelle,
                                 int options) {
    executer(QStringLiteral("INSERT INTO CON_TYPE_CONSULTATION (code_type_cons, code_groupe, "
                            "libelle, options) VALUES (:c, :g, :l, :o)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("g"), groupe.isValid() ? groupe : entierNul()},
              {QStringLiteral("l"), libelle.isValid() ? libelle : texteNul()},
              {QStringLiteral("o"), options}});
}

// genre fills type_element and element fills code_element. libelles() shows the kinds in use: 5
// points to a questionnaire, 1 to a letter model and 3 to a form. For example, tache(10, 1, 5, 2,
// 2) is task 10 of type 1, questionnaire 2, in position 2.
void TestTypesConsultation::tache(int code, int typeCons, int genre, int element, int ordre,
                                  const QVariant& incidence) {
    executer(QStringLiteral("INSERT INTO CON_SCRIPT (code_script, code_type_cons, type_element, "
                            "code_element, ordre, incidence) VALUES (:c, :t, :g, :e, :o, :i)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("t"), typeCons},
              {QStringLiteral("g"), genre},
              {QStringLiteral("e"), element},
              {QStringLiteral("o"), ordre},
              {QStringLiteral("i"), incidence.isValid() ? incidence : texteNul()}});
}

// super and cache are stored as integers; -1 is used for true and read back as a true est_super or
// hidden. fenetre_destination is always NULL here.
void TestTypesConsultation::questionnaire(int code, const QString& libelle, int super, int cache) {
    executer(QStringLiteral("INSERT INTO QUE_QUESTIONNAIRE (code_questionnaire, libelle, "
                            "est_super, hidden, fenetre_destination) VALUES (:c, :l, :s, :h, :f)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("l"), libelle},
              {QStringLiteral("s"), super},
              {QStringLiteral("h"), cache},
              {QStringLiteral("f"), entierNul()}});
}

// The argument order is code, nom, maitre, statut, ordre, then an optional page type, so
// formulaire(5, ..., 0, 0, 0, 1) is a form of page type 1.
void TestTypesConsultation::formulaire(int code, const QString& nom, const QVariant& maitre,
                                       const QVariant& statut, int ordre, int typePage) {
    executer(QStringLiteral("INSERT INTO FTD_FORMULAIRE (code_formulaire, nom, type_page, "
                            "statut_release, label_release, code_page_maitre, ordre) VALUES (:c, "
                            ":n, :t, :s, :r, :m, :o)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("n"), nom},
              {QStringLiteral("t"), typePage},
              {QStringLiteral("s"), statut.isValid() ? statut : entierNul()},
              {QStringLiteral("r"), code == 2 ? QVariant(QStringLiteral("v2")) : texteNul()},
              {QStringLiteral("m"), maitre.isValid() ? maitre : entierNul()},
              {QStringLiteral("o"), ordre}});
}

// A null libelle becomes NULL. libelles() uses a blank one to check the fallback to the file name.
void TestTypesConsultation::modele(int code, const QString& fichier, const QVariant& libelle) {
    executer(QStringLiteral("INSERT INTO COU_MODELE_COURRIER (code_modele_courrier, nom_fichier, "
                            "libelle) VALUES (:c, :f, :l)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("f"), fichier},
              {QStringLiteral("l"), libelle.isValid() ? libelle : texteNul()}});
}

// debut must follow "<emplacement>" and a CRLF directly, so it checks the start of the message
// body, not just any substring. On failure the full text is printed.
void TestTypesConsultation::verifierErreur(const QString& emplacement, const QString& debut) {
    QVERIFY2(!messages().erreurs.isEmpty(), "message d'erreur attendu");
    const DemandeErreur& e = messages().erreurs.last();
    QCOMPARE(e.emplacement, emplacement);
    QVERIFY2(e.texte.contains(QLatin1Char('<') + emplacement + QStringLiteral(">\r\n") + debut),
             qPrintable(e.texte));
}

QStringList TestTypesConsultation::libellesTaches(const TCType_Consultation& t) {
    QStringList l;
    for (int i = 0; i < t.NbTaches(); ++i)
        l.append(t.Tache(i)->LibelleAffiche());
    return l;
}

// --- Catalogues --------------------------------------------------------------------------------

void TestTypesConsultation::questionnaires() {
    if (!ouvrir())
        return;
    // Questionnaire 2 is hidden and 3 is a super-questionnaire. Number 4 carries both quote kinds,
    // to check that a label round-trips unchanged.
    questionnaire(1, QStringLiteral("Suivi du diabétique"), 0, 0);
    questionnaire(2, QStringLiteral("Ancien questionnaire"), 0, -1);
    questionnaire(3, QStringLiteral("Bilan annuel"), -1, 0);
    questionnaire(4, QStringLiteral("Dépistage l'\"humeur\""), 0, 0);
    // Links question 77 to questionnaires 3 and 1. Questionnaire 2 is not linked.
    executer(QStringLiteral("INSERT INTO QUE_TC_QUESTIONNAIRE_QUESTION (code_tc, "
                            "code_questionnaire, code_question) VALUES (1, 3, 77)"));
    executer(QStringLiteral("INSERT INTO QUE_TC_QUESTIONNAIRE_QUESTION (code_tc, "
                            "code_questionnaire, code_question) VALUES (2, 1, 77)"));
    const auto noms = [](const TCQuestionnaires& l) {
        QStringList n;
        for (int i = 0; i < l.Count(); ++i)
            n.append(QString::number(l.Item(i)->code_questionnaire) + QLatin1Char(':') +
                     l.Item(i)->libelle);
        return n;
    };
    // Visible only, sorted by libelle: "Bilan" < "Dépistage" < "Suivi", and hidden questionnaire 2
    // is left out.
    TCQuestionnaires visibles(cnx());
    QVERIFY(visibles.Charger(true));
    QCOMPARE(noms(visibles),
             (QStringList{"3:Bilan annuel", "4:Dépistage l'\"humeur\"", "1:Suivi du diabétique"}));
    QVERIFY(visibles.ParCode(3)->est_super);
    QVERIFY(!visibles.ParCode(1)->est_super);
    QCOMPARE(visibles.ParCode(1)->sous_questionnaire, QString());
    // A NULL fenetre_destination is read back as 0.
    QCOMPARE(visibles.ParCode(1)->fenetre_destination, 0);
    // Loading again appends.
    QVERIFY(visibles.Charger(true));
    // Three visible questionnaires loaded twice gives 3 + 3 = 6 items; ParCode above only looked
    // at the first load.
    QCOMPARE(visibles.Count(), 6);

    TCQuestionnaires tous(cnx());
    QVERIFY(tous.Charger(false));
    // Passing false keeps hidden questionnaire 2, giving all four rows.
    QCOMPARE(tous.Count(), 4);
    QVERIFY(tous.ParCode(2)->hidden);
    TCQuestionnaires choisis(cnx());
    // A code list replaces the hidden filter (see the IN query in requetesQuestionnaires), so
    // hidden questionnaire 2 is returned. Code 9 matches no row and is simply absent.
    QVERIFY(choisis.Charger(true, {2, 4, 9}));
    QCOMPARE(noms(choisis), (QStringList{"2:Ancien questionnaire", "4:Dépistage l'\"humeur\""}));
    TCQuestionnaires avecQuestion(cnx());
    // Question 77 restricts the result to the questionnaires linked to it, 3 and 1, in label
    // order. Questionnaire 2, in the code list but neither linked nor visible, does not appear.
    QVERIFY(avecQuestion.Charger(true, {2}, 77));
    QCOMPARE(noms(avecQuestion), (QStringList{"3:Bilan annuel", "1:Suivi du diabétique"}));
    QVERIFY(messages().erreurs.isEmpty());
}

// Exercises only the static query builders, so no database is opened and the test runs once.
void TestTypesConsultation::requetesQuestionnaires() {
    TParametres p;
    // The visible-only form adds just "hidden = 0" and binds no parameter.
    QCOMPARE(TCQuestionnaires::Requete(true, {}, 0, &p),
             QStringLiteral("SELECT code_questionnaire, libelle, est_super, hidden, "
                            "fenetre_destination FROM QUE_QUESTIONNAIRE WHERE hidden = 0 ORDER BY "
                            "libelle"));
    QVERIFY(p.isEmpty());
    QCOMPARE(TCQuestionnaires::Requete(false, {}, 0),
             QStringLiteral("SELECT code_questionnaire, libelle, est_super, hidden, "
                            "fenetre_destination FROM QUE_QUESTIONNAIRE ORDER BY libelle"));
    // Each listed code is bound under a name built from its position, :q0 then :q1, and the names
    // stored in p keep the leading colon.
    QCOMPARE(TCQuestionnaires::Requete(true, {4, 7}, 0, &p),
             QStringLiteral("SELECT code_questionnaire, libelle, est_super, hidden, "
                            "fenetre_destination FROM QUE_QUESTIONNAIRE WHERE code_questionnaire "
                            "IN (:q0, :q1) ORDER BY libelle"));
    QCOMPARE(p, (TParametres{{QStringLiteral(":q0"), 4}, {QStringLiteral(":q1"), 7}}));
    // Short form, type 5 only: the single type condition.
    QCOMPARE(TCQuestions::Requete(5, 0, true, QString(), &p),
             QStringLiteral("SELECT code_question, code_classe_question, libelle, type_question "
                            "FROM QUE_QUESTION WHERE  (type_question = :type)  ORDER BY libelle"));
    QCOMPARE(p, (TParametres{{QStringLiteral(":type"), 5}}));
    // The "#USER#" filter is not a pattern: it becomes "question_user_group > 0" with nothing
    // bound. p, filled with :type by the previous call, comes back empty, so each call resets it.
    // A false third argument selects every column.
    QCOMPARE(TCQuestions::Requete(0, 0, false, QStringLiteral("#USER#"), &p),
             QStringLiteral("SELECT * FROM QUE_QUESTION WHERE  (question_user_group > 0)  ORDER "
                            "BY libelle"));
    QVERIFY(p.isEmpty());
    // All three conditions are joined with AND, and the filter is compared through lower() on both
    // sides. The parameter pointer is optional.
    QCOMPARE(TCQuestions::Requete(3, 2, true, QStringLiteral("%poids%")),
             QStringLiteral("SELECT code_question, code_classe_question, libelle, type_question "
                            "FROM QUE_QUESTION WHERE  (type_question = :type) AND "
                            "(code_classe_question = :classe) AND(lower(libelle) LIKE "
                            "lower(:filtre))  ORDER BY libelle"));
}

void TestTypesConsultation::questions() {
    if (!ouvrir())
        return;
    // Values are formatted into the statement with arg(), which is fine here because every value
    // is a fixed fixture.
    const char* const sql = "INSERT INTO QUE_QUESTION (code_question, code_classe_question, "
                            "libelle, type_question, question_user_group) VALUES (%1, %2, '%3', "
                            "%4, %5)";
    // Questions 1, 3 and 4 are of type 5; only question 4 has a non-zero user group (2).
    executer(QString::fromLatin1(sql).arg(1).arg(1).arg(QStringLiteral("Nom")).arg(5).arg(0));
    executer(QString::fromLatin1(sql).arg(2).arg(2).arg(QStringLiteral("Poids")).arg(1).arg(0));
    executer(QString::fromLatin1(sql).arg(3).arg(1).arg(QStringLiteral("Adresse")).arg(5).arg(0));
    executer(QString::fromLatin1(sql).arg(4).arg(6).arg(QStringLiteral("Remarques")).arg(5).arg(2));
    const auto codes = [](const TCQuestions& q) {
        QList<int> c;
        for (int i = 0; i < q.Count(); ++i)
            c.append(q.Item(i)->code_question);
        return c;
    };
    TCQuestions type5(cnx());
    QVERIFY(type5.Charger(5, 0, true, true));
    QCOMPARE(codes(type5), (QList<int>{3, 1, 4}));
    QCOMPARE(type5.Item(0)->libelle, QStringLiteral("Adresse"));
    QCOMPARE(type5.Item(0)->code_classe_question, 1);
    QVERIFY(!dynamic_cast<TCQuestion*>(type5.Item(0)));
    TCQuestions groupes(cnx());
    // With a false fourth argument the items are TCQuestion and carry question_user_group.
    // "#USER#" keeps only question 4, whose group is 2.
    QVERIFY(groupes.Charger(0, 0, true, false, QStringLiteral("#USER#")));
    QCOMPARE(codes(groupes), QList<int>{4});
    QCOMPARE(dynamic_cast<TCQuestion*>(groupes.Item(0))->question_user_group, 2);
    // A filter is a bound pattern: a quote in it is only a character.
    TCQuestions filtre(cnx());
    // Case folds on both sides, so "%O%" matches "Nom" and "Poids" but not "Adresse" or
    // "Remarques"; the result is label-ordered.
    QVERIFY(filtre.Charger(0, 0, true, true, QStringLiteral("%O%")));
    QCOMPARE(codes(filtre), (QList<int>{1, 2}));
    // The pattern is compared as plain text and matches no class-1 label, so this second load adds
    // nothing to the two items already held.
    QVERIFY(filtre.Charger(0, 1, true, true, QStringLiteral("x' OR 1=1 --")));
    QCOMPARE(filtre.Count(), 2);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestTypesConsultation::formulaires() {
    if (!ouvrir())
        return;
    // Form 1 is a master with release status 0, form 2 has status 1, form 3 has NULL master and
    // status, form 4 is a page under master 1, and form 5 is of page type 1.
    formulaire(1, QStringLiteral("Courbe de croissance"), 0, 0, 0);
    formulaire(2, QStringLiteral("Brouillon"), 0, 1, 0);
    formulaire(3, QStringLiteral("AVK"), QVariant(), QVariant(), 0);
    formulaire(4, QStringLiteral("Page 2"), 1, 0, 1);
    formulaire(5, QStringLiteral("Campagne"), 0, 0, 0, 1);
    TCFormulairesCustom custom(cnx());
    // For page type 0 only forms 3 and 1 are expected, in name order. Forms 2 (status 1), 4 (has a
    // master) and 5 (page type 1) are excluded. A NULL master or status counts as 0. The name
    // comes back in the libelle field.
    QVERIFY(custom.Charger(0, true));
    QCOMPARE(custom.Count(), 2);
    QCOMPARE(custom.Item(0).libelle, QStringLiteral("AVK"));
    QCOMPARE(custom.Item(0).code, 3);
    QCOMPARE(custom.Item(1).code, 1);
    TCFormulairesCustom multi(cnx());
    // Page type 1 selects only form 5 here.
    QVERIFY(multi.Charger(1, false));
    QCOMPARE(multi.Count(), 1);
    QCOMPARE(multi.Item(0).libelle, QStringLiteral("Campagne"));

    // Master forms only (no master page), whatever their release.
    TCFormulaires maitres(cnx());
    // The four forms without a master page are listed by name. label_release is "v2" for form 2
    // and empty where it is NULL.
    QVERIFY(maitres.Charger());
    QStringList noms;
    for (int i = 0; i < maitres.Count(); ++i)
        noms.append(maitres.Item(i).nom + QLatin1Char('|') + maitres.Item(i).label_release);
    QCOMPARE(noms, (QStringList{"AVK|", "Brouillon|v2", "Campagne|", "Courbe de croissance|"}));
    QVERIFY(messages().erreurs.isEmpty());
}

// --- Types and scripts -------------------------------------------------------------------------

void TestTypesConsultation::charger() {
    if (!ouvrir())
        return;
    // Types 1 and 2 belong to group 1, type 3 to group 2, and type 4 has no group and no label.
    // Only type 2 has options 1.
    type(1, 1, QStringLiteral("Suivi du diabète"));
    type(2, 1, QStringLiteral("Consultation"), 1);
    type(3, 2, QStringLiteral("Accueil"));
    type(4, QVariant(), QVariant());
    // Type 1 gets tasks 10, 11 and 12 with ordre 2, 1 and 3, and a NULL incidence for 11. Type 3
    // gets the single task 13.
    tache(10, 1, 5, 2, 2);
    tache(11, 1, 1, 4, 1, QVariant());
    tache(12, 1, 3, 3, 3, QStringLiteral("incidence gardée"));
    tache(13, 3, 5, 1, 1);
    const auto noms = [](const TCType_Consultations& l) {
        QStringList n;
        for (int i = 0; i < l.Count(); ++i)
            n.append(l.Item(i)->libelle);
        return n;
    };
    TCType_Consultations groupe(cnx());
    // Only group 1 is loaded, sorted by label: "Consultation" before "Suivi du diabète". Scripts
    // are read together with the types.
    QVERIFY(groupe.Charger(1));
    QCOMPARE(noms(groupe), (QStringList{"Consultation", "Suivi du diabète"}));
    TCType_Consultation* diabete = groupe.ParCode(1);
    QVERIFY(diabete->scriptCharge);
    QCOMPARE(diabete->NbTaches(), 3);
    // Tasks come in ordre order, not key order: 11 (ordre 1), 10 (ordre 2), then 12. The NULL
    // incidence of 11 is read as an empty string.
    QCOMPARE(diabete->Tache(0)->code, 11);
    QCOMPARE(diabete->Tache(0)->incidence, QString());
    QCOMPARE(diabete->Tache(1)->code, 10);
    QCOMPARE(diabete->Tache(1)->type_element, 5);
    QCOMPARE(diabete->Tache(1)->code_element, 2);
    QCOMPARE(diabete->Tache(2)->incidence, QStringLiteral("incidence gardée"));
    QCOMPARE(groupe.ParCode(2)->options, 1);
    // A type with no task is still marked as loaded, with an empty script.
    QVERIFY(groupe.ParCode(2)->scriptCharge);
    QCOMPARE(groupe.ParCode(2)->NbTaches(), 0);

    // Group 0: every type of every group; appended to what is there.
    TCType_Consultations tous(cnx());
    QVERIFY(tous.Charger(0));
    QCOMPARE(tous.Count(), 4);
    // Type 4's NULL label is read as an empty string.
    QCOMPARE(tous.ParCode(4)->libelle, QString());
    QCOMPARE(tous.ParCode(3)->NbTaches(), 1);
    // Group 2 with codes {1, 3} adds only type 3, taking the count from 4 to 5. Type 1 is in the
    // list but in group 1, so both conditions apply.
    QVERIFY(tous.Charger(2, {1, 3}));
    QCOMPARE(tous.Count(), 5);
    QCOMPARE(tous.Item(4)->code, 3);

    // A script read again replaces the one in memory.
    diabete->AjouterTache(5, 9, QStringLiteral("x"));
    QVERIFY(diabete->ChargerScript());
    QCOMPARE(diabete->NbTaches(), 3);
    // With an argument the script read is that of the given type code: type 3's single task 13
    // replaces the three tasks of type 1.
    QVERIFY(diabete->ChargerScript(3));
    QCOMPARE(diabete->NbTaches(), 1);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestTypesConsultation::libelles() {
    if (!ouvrir())
        return;
    questionnaire(2, QStringLiteral("Suivi du diabétique"), 0, 0);
    // The model's label is blank, so its displayed label falls back to the file name,
    // "ordonnance.rtf".
    modele(4, QStringLiteral("ordonnance.rtf"), QStringLiteral("  "));
    modele(5, QStringLiteral("certificat.rtf"), QStringLiteral("Certificat"));
    formulaire(3, QStringLiteral("Courbe"), 0, 0, 0);
    type(1, 1, QStringLiteral("Suivi"));
    tache(10, 1, 5, 2, 1);
    tache(11, 1, 1, 4, 2);
    tache(12, 1, 3, 3, 3);
    tache(13, 1, 1, 5, 4);
    tache(14, 1, 5, 2, 5);  // the same questionnaire again
    tache(15, 1, 5, 99, 6); // a questionnaire deleted since
    tache(16, 1, 3, 98, 7); // a form deleted since
    // A standalone type whose code is set by hand, with no row in CON_TYPE_CONSULTATION. Reading
    // its script only needs the code.
    TCType_Consultation t(cnx());
    t.code = 1;
    QVERIFY(t.ChargerScript());
    // Before labels are resolved, the displayed label is empty.
    QCOMPARE(t.Tache(5)->LibelleAffiche(), QString());
    // Resolves each task's label by its kind: the questionnaire label for 5, the model label or
    // else the file name for 1, and the form name for 3. A missing element gets a not-found text
    // built from its code.
    QVERIFY(t.DeterminerScriptLibelle());
    QCOMPARE(libellesTaches(t),
             (QStringList{"Suivi du diabétique", "ordonnance.rtf", "Courbe", "Certificat",
                          "Suivi du diabétique",
                          "Questionnaire introuvable (n° 99) : il a été supprimé.",
                          "Formulaire introuvable (n° 98) : il a été supprimé."}));
    // The not-found text is only displayed; the stored libelle of task 15 stays empty.
    QCOMPARE(t.Tache(5)->libelle, QString());
    QVERIFY(messages().erreurs.isEmpty());
}

void TestTypesConsultation::sauverType() {
    if (!ouvrir())
        return;
    // A fresh type with no code, so the first Sauver inserts a row and takes a key from the
    // generator.
    TCType_Consultation t(cnx());
    t.code_groupe = 2;
    // 255 characters with quotes: the first 50 are stored, quotes as they are.
    const QString long255 = QStringLiteral("L'\"examen\" d'aujourd'hui; DROP TABLE CON_SCRIPT; --")
                                .repeated(5)
                                .left(255);
    QCOMPARE(long255.size(), 255);
    t.libelle = long255;
    t.options = 1;
    QVERIFY(t.Sauver(true));
    QVERIFY(t.code > 0);
    // One row with the new key, group 2, the first 50 characters unchanged and options 1.
    QCOMPARE(lignes(kLibelleSql), QStringList{QString::number(t.code) + QStringLiteral("|2|") +
                                              long255.left(50) + QStringLiteral("|1")});
    t.libelle = QStringLiteral("Bilan");
    t.options = 0;
    t.code_groupe = 3;
    // The type now has a code, so this save rewrites the same row; the table still holds a single
    // row.
    QVERIFY(t.Sauver(true));
    QCOMPARE(lignes(kLibelleSql),
             QStringList{QString::number(t.code) + QStringLiteral("|3|Bilan|0")});
    // Saving a type writes no task, even though its script is empty.
    QCOMPARE(lignes(QStringLiteral("SELECT count(*) FROM CON_SCRIPT")), QStringList{"0"});

    // A type that another station deleted is not written again.
    executer(QStringLiteral("DELETE FROM CON_TYPE_CONSULTATION"));
    t.libelle = QStringLiteral("Renommé");
    // The update reaches no row, so Sauver fails, and the error message quotes the new label.
    QVERIFY(!t.Sauver(true));
    verifierErreur(QStringLiteral("TCType_Consultation.Sauver"),
                   QStringLiteral("Erreur lors de la sauvegarde du type de consultation.\r\nerr : "
                                  "Le type de consultation « Renommé » n'existe plus : il a été "
                                  "supprimé depuis un autre poste."));
    // The row is not inserted again.
    QVERIFY(lignes(kLibelleSql).isEmpty());
}

void TestTypesConsultation::sauverScript() {
    if (!ouvrir())
        return;
    type(1, 1, QStringLiteral("Suivi"));
    tache(10, 1, 5, 2, 1, QStringLiteral("gardée"));
    tache(11, 1, 1, 4, 2);
    tache(12, 1, 3, 3, 3);
    TCType_Consultation t(cnx());
    t.code = 1;
    // Loads tasks 10, 11 and 12 in ordre order into indexes 0, 1 and 2.
    QVERIFY(t.ChargerScript());
    // A type_element of -1 marks task 11 for deletion (ASupprimer() in sauverScriptEchoue reflects
    // the same mark).
    t.Tache(1)->type_element = -1;
    // Added then deleted: dropped without a statement.
    TCScriptItem* jamais = t.AjouterTache(5, 7, QStringLiteral("x"));
    jamais->type_element = -1;
    TCScriptItem* nouvelle = t.AjouterTache(1, 6, QStringLiteral("Courrier"));
    // Numbers only the tasks not marked -1, in script order: task 10 gets 1, task 12 gets 2 and
    // the new task gets 3. Task 11 and the discarded one are skipped.
    t.NumeroterTaches();
    QCOMPARE(t.Tache(0)->ordre, 1);
    QCOMPARE(t.Tache(2)->ordre, 2);
    QCOMPARE(nouvelle->ordre, 3);
    // Deletes task 11, updates task 12's ordre from 3 to 2 and inserts the new task with a fresh
    // key. Marked tasks then leave memory, so the new task moves to index 2.
    QVERIFY(t.SauverScript(true));
    QVERIFY(nouvelle->code > 0);
    QCOMPARE(t.NbTaches(), 3);
    QCOMPARE(t.Tache(2), nouvelle);
    QCOMPARE(lignes(kScriptSql),
             (QStringList{"10|1|5|2|1|gardée", "12|1|3|3|2|",
                          QString::number(nouvelle->code) + QStringLiteral("|1|1|6|3|")}));
    // The new task's incidence is an empty text, never NULL.
    QCOMPARE(LignesRequete(cnx(), kScriptSql, QStringLiteral("NULL")).last(),
             QString::number(nouvelle->code) + QStringLiteral("|1|1|6|3|"));
    QVERIFY(messages().erreurs.isEmpty());

    // A type with no task writes nothing.
    TCType_Consultation vide(cnx());
    vide.code = 5;
    // Type 5 has no rows, and reading an empty script still succeeds.
    QVERIFY(vide.ChargerScript());
    QVERIFY(vide.SauverScript(true));
    // The three rows written above are untouched.
    QCOMPARE(lignes(kScriptSql).size(), 3);
}

// The save fails at its last task: no row of the script changes, and the tasks in memory are
// as before (a new task has no key, a deleted one is still marked in the script).
void TestTypesConsultation::sauverScriptEchoue_data() {
    // Two rows per available backend. With miseAJour false the last task is marked deleted; with
    // true it stays and has to be updated.
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("miseAJour");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::newRow(qPrintable(b + QStringLiteral("/suppression"))) << b << false;
        QTest::newRow(qPrintable(b + QStringLiteral("/mise-a-jour"))) << b << true;
    }
}

void TestTypesConsultation::sauverScriptEchoue() {
    QFETCH(bool, miseAJour);
    if (!ouvrir())
        return;
    type(1, 1, QStringLiteral("Suivi"));
    tache(10, 1, 5, 2, 1);
    tache(11, 1, 1, 4, 2);
    tache(12, 1, 3, 3, 3);
    // In memory, as the page leaves it: 10 deleted, a new task, 11 moved, and 12 last, which
    // another station deleted meanwhile.
    TCType_Consultation t(cnx());
    t.code = 1;
    // Adds a task in memory and gives it a stored key, as if it had been loaded, without reading
    // the base.
    const auto stockee = [&t](int code, int genre, int element, const QString& libelle) {
        TCScriptItem* x = t.AjouterTache(genre, element, libelle);
        x->code = code;
        return x;
    };
    stockee(10, 5, 2, QStringLiteral("Suivi"))->type_element = -1;
    TCScriptItem* nouvelle = t.AjouterTache(1, 6, QStringLiteral("Courrier"));
    stockee(11, 1, 4, QStringLiteral("Ordonnance"));
    TCScriptItem* derniere = stockee(12, 3, 3, QStringLiteral("Courbe"));
    if (!miseAJour)
        derniere->type_element = -1;
    t.NumeroterTaches();
    // Removes task 12 from the base, so saving it finds no row, whether the save deletes it or
    // updates it.
    executer(QStringLiteral("DELETE FROM CON_SCRIPT WHERE code_script = 12"));
    // Snapshot after the outside deletion, so row 12's absence is not counted as a change made by
    // the save.
    const QStringList supprimee = lignes(kScriptSql);
    QCOMPARE(supprimee, (QStringList{"10|1|5|2|1|", "11|1|1|4|2|"}));
    // The save stops at task 12: an update that reaches no row, or a deletion whose count is not
    // 1.
    QVERIFY(!t.SauverScript(true));
    QCOMPARE(lignes(kScriptSql), supprimee);
    // One failing task gives exactly one reported error.
    QCOMPARE(messages().erreurs.size(), 1);
    if (miseAJour) {
        verifierErreur(QStringLiteral("TCType_Consultation.SauverScript"),
                       QStringLiteral("Une erreur est survenue durant la sauvegarde des tâches "
                                      "associées à la consultation.\r\nmessage : La tâche « "
                                      "Courbe » n'existe plus : elle a été supprimée depuis un "
                                      "autre poste."));
    } else {
        verifierErreur(QStringLiteral("TCType_Consultation.SauverScript"),
                       QStringLiteral("Une erreur est survenue durant la sauvegarde des tâches "
                                      "associées à la consultation.\r\nmessage : Le résultat de "
                                      "l'effacement de l'enregistrement est différent de 1."));
        // In the deletion case the failing DELETE also emits a plain text message naming key 12
        // and the table.
        QCOMPARE(messages().textes(),
                 QStringList{QStringLiteral("Erreur survenu au DELETE de la clé 12 sur table : "
                                            "CON_SCRIPT\r\nLe résultat de l'effacement de "
                                            "l'enregistrement est différent de 1.")});
    }
    // Nothing was removed from memory: the four tasks keep their positions, marked task 10
    // included.
    QCOMPARE(t.NbTaches(), 4);
    QCOMPARE(t.Tache(0)->code, 10);
    QVERIFY(t.Tache(0)->ASupprimer());
    QCOMPARE(t.Tache(1), nouvelle);
    QCOMPARE(nouvelle->code, 0);
    QCOMPARE(t.Tache(2)->code, 11);
}

void TestTypesConsultation::supprimer() {
    if (!ouvrir())
        return;
    type(1, 1, QStringLiteral("Suivi"));
    type(2, 1, QStringLiteral("Autre"));
    tache(10, 1, 5, 2, 1);
    tache(11, 1, 1, 4, 2);
    tache(20, 2, 1, 4, 1);
    TCType_Consultations types(cnx());
    QVERIFY(types.Charger(1));
    TCType_Consultation* t = types.ParCode(1);
    // Adds an unsaved task, to show that deletion also clears tasks that were never stored.
    t->AjouterTache(3, 3, QStringLiteral("Courbe"));
    // Deletes type 1's row and its two script rows; type 2 and its task 20 stay.
    QVERIFY(t->Supprimer(true));
    // On success the object is emptied: its code is back at 0 and it holds no task.
    QCOMPARE(t->code, 0);
    QCOMPARE(t->NbTaches(), 0);
    QCOMPARE(lignes(kLibelleSql), QStringList{"2|1|Autre|0"});
    QCOMPARE(lignes(kScriptSql), QStringList{"20|2|1|4|1|"});
    QVERIFY(messages().erreurs.isEmpty());
}

// Deleting a type that another station deleted meanwhile: its tasks stay, in the base and in
// memory, and the type keeps its code.
void TestTypesConsultation::supprimerEchoue() {
    if (!ouvrir())
        return;
    type(1, 1, QStringLiteral("Suivi"));
    tache(10, 1, 5, 2, 1);
    tache(11, 1, 1, 4, 2);
    TCType_Consultations types(cnx());
    QVERIFY(types.Charger(1));
    TCType_Consultation* t = types.ParCode(1);
    t->Tache(1)->type_element = -1; // a deletion pending on the page
    executer(QStringLiteral("DELETE FROM CON_TYPE_CONSULTATION"));
    // The type's DELETE affects no row, so Supprimer fails with the count message.
    QVERIFY(!t->Supprimer(true));
    verifierErreur(QStringLiteral("TCType_Consultation.Supprimer"),
                   QStringLiteral("Erreur lors de la suppression du type de consultation.\r\nerr : "
                                  "Le résultat de l'effacement de l'enregistrement est différent "
                                  "de 1."));
    // Both task rows are still there, so the deletion of the tasks is not kept when the type's
    // deletion fails.
    QCOMPARE(lignes(kScriptSql), (QStringList{"10|1|5|2|1|", "11|1|1|4|2|"}));
    QCOMPARE(t->code, 1);
    QCOMPARE(t->NbTaches(), 2);
    // Task marks in memory are kept: task 10 is still kind 5, and task 11 still carries its
    // pending -1.
    QCOMPARE(t->Tache(0)->type_element, 5);
    QCOMPARE(t->Tache(1)->type_element, -1);
}

void TestTypesConsultation::erreurs() {
    // Builds a context without a real database, plus the platform doubles. The connection below
    // fails on every query.
    m_ctx = std::make_unique<TContexteTest>();
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    TCConnexion& sansBase = m_ctx->connexionSansBase();
    // Types and scripts: read errors are not reported.
    TCType_Consultations types(sansBase);
    QVERIFY(!types.Charger(1));
    TCType_Consultation t(sansBase);
    t.code = 1;
    // Reading a script fails quietly too, leaving t with no task.
    QVERIFY(!t.ChargerScript());
    QVERIFY(messages().erreurs.isEmpty());
    TCFormulaires formulaires(sansBase);
    // Master forms follow the same rule as types: failure without a report.
    QVERIFY(!formulaires.Charger());
    QVERIFY(messages().erreurs.isEmpty());

    // Gives the script a questionnaire task so that label resolution has something to look up in
    // the base.
    t.AjouterTache(5, 2, QString());
    QVERIFY(!t.DeterminerScriptLibelle());
    // Each expected text ends at its detail label; the backend's own message that follows is not
    // checked.
    verifierErreur(QStringLiteral("TCType_Consultation.DeterminerScriptLibelle"),
                   QStringLiteral("Erreur lors du chargement des libellés des éléments lié à la "
                                  "consultation.\r\nmessage : "));
    // t has code 1, so Sauver attempts a write against the missing base and reports the failure.
    QVERIFY(!t.Sauver(true));
    verifierErreur(
        QStringLiteral("TCType_Consultation.Sauver"),
        QStringLiteral("Erreur lors de la sauvegarde du type de consultation.\r\nerr : "));
    QVERIFY(!t.SauverScript(true));
    verifierErreur(QStringLiteral("TCType_Consultation.SauverScript"),
                   QStringLiteral("Une erreur est survenue durant la sauvegarde des tâches "
                                  "associées à la consultation.\r\nmessage : "));
    QVERIFY(!t.Supprimer(true));
    verifierErreur(
        QStringLiteral("TCType_Consultation.Supprimer"),
        QStringLiteral("Erreur lors de la suppression du type de consultation.\r\nerr : "));
    // Unlike types and scripts, the questionnaire, question and custom form catalogues report
    // their read errors.
    TCQuestionnaires questionnaires(sansBase);
    QVERIFY(!questionnaires.Charger(true));
    verifierErreur(QStringLiteral("TCQuestionnaires.Charger"),
                   QStringLiteral("Erreur lors du chargement de la liste des questionnaires\r\n"));
    TCQuestions questions(sansBase);
    QVERIFY(!questions.Charger(5, 0, true, true));
    verifierErreur(
        QStringLiteral("TCQuestions.Charger"),
        QStringLiteral("Erreur lors du chargement de la liste des questions.\r\nDétails : "));
    TCFormulairesCustom custom(sansBase);
    QVERIFY(!custom.Charger(1, true));
    verifierErreur(QStringLiteral("TCFormulairesCustom.Charger"),
                   QStringLiteral("Erreur lors du chargement de la liste des formulaires.\r\n"
                                  "message : "));
}

// Generates a main() that runs the test class without a GUI application. The .moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTypesConsultation)
#include "tst_typesconsultation.moc"
