// Acts keys: the load by owner, the reading of stored values, the save, the two lists of the run;
// the French decimals and their round trip; keys that share a label; the banks.

#include "accounting/CRecette.h"
#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

namespace {
// Builds a QVariant that has a type but no value, which the tests bind wherever a column must be
// stored as SQL NULL rather than as 0 or an empty string.
QVariant nul(QMetaType type) {
    return QVariant(type);
}
} // namespace

// The class declares no constructor, so m_ctx stays empty until a test fills it, and cleanup
// empties it again after each test.
class TestRecette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls cleanup after every test function and every data row, so no context or
    // connection carries over from one row to the next.
    void cleanup();

    void charger_data();
    void charger();
    // Qt Test runs each test once per row that its _data slot adds, and here the rows come from
    // BasesTest::ajouterDonnees.
    void lectureDesValeurs_data() { BasesTest::ajouterDonnees(); }
    void lectureDesValeurs();
    void sauver_data() { BasesTest::ajouterDonnees(); }
    void sauver();
    void erreurs();
    void listesDuContexte();

    void decimalLu_data();
    void decimalLu();
    void decimalRefuse_data();
    void decimalRefuse();
    void allerRetourDecimal_data() { BasesTest::ajouterDonnees(); }
    void allerRetourDecimal();
    void libelleEnDouble_data() { BasesTest::ajouterDonnees(); }
    void libelleEnDouble();
    void retirer_data() { BasesTest::ajouterDonnees(); }
    void retirer();
    void banquesCharger_data() { BasesTest::ajouterDonnees(); }
    void banquesCharger();
    void banquesSauver_data() { BasesTest::ajouterDonnees(); }
    void banquesSauver();
    void banqueSansNom_data() { BasesTest::ajouterDonnees(); }
    void banqueSansNom();
    void codesAutorises_data();
    void codesAutorises();

private:
    // Writes straight to RCT_CLE_ACTE, bypassing the classes under test. pourcentage is fixed at
    // 10, base_calcul at 23 and indice defaults to 1.5, so loaded values can be told apart from
    // values set by code.
    void inserer(int code, const QVariant& medecin, const QVariant& cac, const QVariant& libelle,
                 const QVariant& inactif, const QVariant& indice = 1.5);
    // The rows as "code|medecin|cac|libelle|indice|pourcentage|base|inactif" in key order.
    QStringList lignes();
    // adresse1 is always written as 'rue', so a NULL in that column can only come from a bank that
    // the code under test inserted.
    void insererBanque(int code, const QVariant& nom, const QVariant& ville, int ordre,
                       int inactif);
    // "code|raison_sociale|adresse1|ville|ordre|inactif" in key order.
    QStringList banques();

    // cnx() goes through m_ctx, so it is only valid after the test has moved its context into
    // m_ctx. Every test that uses it does that first.
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }
    // The context is kept here rather than as a local so that the helpers can reach the connection
    // and cleanup can release it.
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestRecette::cleanup() {
    m_ctx.reset();
}

void TestRecette::inserer(int code, const QVariant& medecin, const QVariant& cac,
                          const QVariant& libelle, const QVariant& inactif,
                          const QVariant& indice) {
    cnx().Execute(QStringLiteral("INSERT INTO RCT_CLE_ACTE (code_cle_acte, code_medecin, code_cac, "
                                 "libelle, indice, pourcentage, base_calcul, inactif) VALUES (:c, "
                                 ":m, :a, :l, :i, 10, 23, :x)"),
                  false,
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("m"), medecin},
                   {QStringLiteral("a"), cac},
                   {QStringLiteral("l"), libelle},
                   {QStringLiteral("i"), indice},
                   {QStringLiteral("x"), inactif}});
}

// Returns an empty list if the query cannot be opened, so a later QCOMPARE fails with a message
// instead of dereferencing a null record set.
QStringList TestRecette::lignes() {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM RCT_CLE_ACTE ORDER BY code_cle_acte"),
                             rs))
        return resultat;
    // Each row becomes a single string joined with '|', and each value is read with AsString, so
    // 1.5 appears as "1.5" and 99 appears as "99".
    for (; !rs->Eof(); rs->Next()) {
        QStringList l;
        for (const char* c : {"code_cle_acte", "code_medecin", "code_cac", "libelle", "indice",
                              "pourcentage", "base_calcul", "inactif"})
            l << rs->AsString(QString::fromLatin1(c));
        resultat << l.join(QLatin1Char('|'));
    }
    return resultat;
}

// Each base from BasesTest::disponibles() gets four owner filters. Example with the keys charger
// inserts: medecin 5 with cac 0 keeps codes 3 and 1 (B, D); medecin 5 with cac 2 keeps only D;
// medecin -1 with cac 2 keeps C and D.
void TestRecette::charger_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("medecin");
    QTest::addColumn<int>("cac");
    QTest::addColumn<QStringList>("libelles");
    for (const QString& base : BasesTest::disponibles()) {
        const QByteArray b = base.toUtf8();
        QTest::newRow(QByteArray(b + " tout le cabinet").constData())
            << base << 0 << 0 << QStringList{"Acte A", "Acte B", "Acte C", "Acte D"};
        QTest::newRow(QByteArray(b + " un médecin").constData())
            << base << 5 << 0 << QStringList{"Acte B", "Acte D"};
        QTest::newRow(QByteArray(b + " médecin et cac").constData())
            << base << 5 << 2 << QStringList{"Acte D"};
        QTest::newRow(QByteArray(b + " cac seul").constData())
            << base << -1 << 2 << QStringList{"Acte C", "Acte D"};
    }
}

// Sorted by label; the owners given select the keys; the list is not emptied by a load.
void TestRecette::charger() {
    // The context from the macro is moved into m_ctx so that cnx() and the message checks can
    // reach it and cleanup can end it.
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    QFETCH(int, medecin);
    QFETCH(int, cac);
    QFETCH(QStringList, libelles);
    // Labels run D, A, B, C in code order, so the expected lists only match if the load sorts by
    // label and not by code.
    inserer(1, 5, 2, QStringLiteral("Acte D"), 0);
    inserer(2, 7, 0, QStringLiteral("Acte A"), 0);
    inserer(3, 5, 0, QStringLiteral("Acte B"), 0);
    inserer(4, 7, 2, QStringLiteral("Acte C"), 0);
    TCClesActes cles(cnx());
    cles.Charger(medecin, cac, true);
    QVERIFY(cles.Charge);
    QCOMPARE(cles.code_medecin, medecin);
    QCOMPARE(cles.code_cac, cac);
    QStringList lus;
    for (int i = 0; i < cles.Count(); ++i)
        lus << cles.Item(i)->libelle;
    QCOMPARE(lus, libelles);
    // A second load of the same owners appends to the list rather than replacing it. With the
    // first filter row, the 4 keys become 8.
    cles.Charger(medecin, cac, true);
    QCOMPARE(cles.Count(), 2 * libelles.size());
    // Vider must both empty the list and clear Charge.
    cles.Vider();
    QCOMPARE(cles.Count(), 0);
    QVERIFY(!cles.Charge);
    // This check is only reached if no step above recorded an error through the scripted message
    // service.
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

// NULL owners and decimals read as 0, a NULL label as empty; only -1 is inactive.
void TestRecette::lectureDesValeurs() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    // Every column except the code is stored as NULL, so the reading of NULL can be checked field
    // by field.
    inserer(1, nul(QMetaType::fromType<int>()), nul(QMetaType::fromType<int>()),
            nul(QMetaType::fromType<QString>()), nul(QMetaType::fromType<int>()),
            nul(QMetaType::fromType<double>()));
    inserer(2, 3, 0, QStringLiteral("Inactive"), -1);
    // A stored 1 must read back as 0, which shows that only -1 is kept as inactive.
    inserer(3, 3, 0, QStringLiteral("Un"), 1);
    TCClesActes cles(cnx());
    // Once sorted by label, the NULL label (read as empty) comes before "Inactive", which comes
    // before "Un". That order is why Item(0) is the NULL row.
    cles.Charger(0, 0, true);
    QCOMPARE(cles.Count(), 3);
    const TCCleActe& vide = *cles.Item(0);
    QCOMPARE(vide.libelle, QString());
    QCOMPARE(vide.code_medecin, 0);
    QCOMPARE(vide.code_cac, 0);
    QCOMPARE(vide.indice, 0.0);
    QCOMPARE(vide.inactif, 0);
    QCOMPARE(cles.Item(1)->libelle, QStringLiteral("Inactive"));
    QCOMPARE(cles.Item(1)->inactif, -1);
    // 1.5, 10 and 23 are the defaults written by inserer.
    QCOMPARE(cles.Item(1)->indice, 1.5);
    QCOMPARE(cles.Item(1)->pourcentage, 10.0);
    QCOMPARE(cles.Item(1)->base_calcul, 23.0);
    QCOMPARE(cles.Item(2)->inactif, 0);
}

// Stored keys are updated, new ones inserted with the list's owners; a unit that rolls back
// gives the new key its 0 back.
void TestRecette::sauver() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    cnx().GenerateurFix(QStringLiteral("GRCT_CLE_ACTE"), 100);
    inserer(1, 5, 0, QStringLiteral("C1"), 0);
    inserer(2, 5, 0, QStringLiteral("C2"), 0);
    inserer(3, 5, 0, QStringLiteral("C3"), 0);
    TCClesActes cles(cnx());
    cles.Charger(5, 0, true);
    // Keys load in label order C1, C2, C3, which here matches codes 1 to 3, so the percentages 50,
    // 51 and 52 land on codes 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        cles.Item(i)->pourcentage = 50 + i;
    cles.Item(2)->inactif = -1;
    QVERIFY(cles.Sauver(true));
    QCOMPARE(lignes(), (QStringList{"1|5|0|C1|1.5|50|23|0", "2|5|0|C2|1.5|51|23|0",
                                    "3|5|0|C3|1.5|52|23|-1"}));

    // The new key has code 0 until it is saved, and it takes the list's owners 5 and 0 from the
    // load. Its pourcentage and base are never set, so they are saved as 0.
    TCCleActe* neuve = cles.Ajouter(QStringLiteral("Nouvelle clé"));
    neuve->indice = 2.25;
    // The save below runs inside an outer transaction that is identified by this ticket.
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    QVERIFY(cles.Sauver(false));
    // Saving inside the outer transaction assigns a code before anything is committed.
    QVERIFY(neuve->code > 0);
    // Rolling the outer transaction back must hand the key its 0 again and leave only the three
    // earlier rows. Without that, the next save would treat the key as already stored.
    cnx().Rollback(ticket);
    QCOMPARE(neuve->code, 0);
    QCOMPARE(lignes().size(), 3);
    // With the code back at 0, this save inserts the key again and it gets a fresh code above the
    // three existing ones.
    QVERIFY(cles.Sauver(true));
    QVERIFY(neuve->code > 3);
    QCOMPARE(lignes().last(),
             QString::number(neuve->code) + QStringLiteral("|5|0|Nouvelle clé|2.25|0|0|0"));
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

// The list is built on a connection without a base, so both the load and the save fail. Exactly
// two errors must be recorded, in that order, each naming the method it came from.
void TestRecette::erreurs() {
    TDoublesPlateforme plateforme;
    m_ctx = std::make_unique<TContexteTest>();
    TCClesActes cles(m_ctx->connexionSansBase());
    cles.Charger(3, 0, true);
    // Charge is still true after the failed load.
    QVERIFY(cles.Charge);
    cles.Ajouter(QStringLiteral("X"));
    QVERIFY(!cles.Sauver(true));
    const QList<DemandeErreur>& e = m_ctx->messages().erreurs;
    QCOMPARE(e.size(), 2);
    QCOMPARE(e[0].emplacement, QStringLiteral("TCClesActes.Charger"));
    // contains() is used because driver details follow "Détails : ". The capital A in the save
    // message is part of the expected text.
    QVERIFY(e[0].texte.contains(
        QStringLiteral("Erreur lors du chargement des clés d'actes.\r\nDétails : ")));
    QCOMPARE(e[1].emplacement, QStringLiteral("TCClesActes.Sauver"));
    QVERIFY(e[1].texte.contains(
        QStringLiteral("Erreur lors de la sauvegarde des clés d'Actes.\r\nDétails : ")));
}

// Two lists for the whole run, there from the start and empty.
void TestRecette::listesDuContexte() {
    // TContexteTest is used by value here, and operator-> reaches the context it wraps. The two
    // lists must be distinct objects, empty and not marked as loaded.
    TContexteTest ctx;
    QVERIFY(&ctx->ClesActesPersonnelles() != &ctx->ClesActesCabinet());
    QCOMPARE(ctx->ClesActesPersonnelles().Count(), 0);
    QVERIFY(!ctx->ClesActesCabinet().Charge);
}

void TestRecette::insererBanque(int code, const QVariant& nom, const QVariant& ville, int ordre,
                                int inactif) {
    cnx().Execute(QStringLiteral("INSERT INTO RCT_BANQUE (code_banque, raison_sociale, adresse1, "
                                 "ville, ordre, inactif) VALUES (:c, :n, 'rue', :v, :o, :i)"),
                  false,
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("n"), nom},
                   {QStringLiteral("v"), ville},
                   {QStringLiteral("o"), ordre},
                   {QStringLiteral("i"), inactif}});
}

// Unlike lignes, a NULL column is written as the literal NULL, so an empty string (shown as
// nothing between the bars) stays distinct from a missing value.
QStringList TestRecette::banques() {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM RCT_BANQUE ORDER BY code_banque"), rs))
        return resultat;
    for (; !rs->Eof(); rs->Next()) {
        QStringList l;
        for (const char* c :
             {"code_banque", "raison_sociale", "adresse1", "ville", "ordre", "inactif"})
            l << (rs->IsNull(QString::fromLatin1(c)) ? QStringLiteral("NULL")
                                                     : rs->AsString(QString::fromLatin1(c)));
        resultat << l.join(QLatin1Char('|'));
    }
    return resultat;
}

// saisie is the form shown in an edit field and colonne is the two-decimal form shown in a list.
// Examples: "0,00001" appears as "0,00" in the list, "9999999999,99999" rounds up to
// "10000000000,00", and " 012,50 " loses its blanks, its leading zero and, in the edit form, its
// trailing zero.
void TestRecette::decimalLu_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<double>("valeur");
    QTest::addColumn<QString>("saisie");
    QTest::addColumn<QString>("colonne");
    QTest::newRow("12,35") << "12,35" << 12.35 << "12,35"
                           << "12,35";
    QTest::newRow("0,1") << "0,1" << 0.1 << "0,1"
                         << "0,10";
    QTest::newRow("99,99") << "99,99" << 99.99 << "99,99"
                           << "99,99";
    QTest::newRow("entier") << "100" << 100.0 << "100"
                            << "100,00";
    QTest::newRow("blancs et zéros") << " 012,50 " << 12.5 << "12,5"
                                     << "12,50";
    QTest::newRow("zéro") << "0" << 0.0 << "0"
                          << "0,00";
    QTest::newRow("cinq décimales") << "0,00001" << 0.00001 << "0,00001"
                                    << "0,00";
    QTest::newRow("dix chiffres") << "9999999999,99999" << 9999999999.99999 << "9999999999,99999"
                                  << "10000000000,00";
}

// French format in and out: what is typed is what is shown again.
void TestRecette::decimalLu() {
    QFETCH(QString, texte);
    QFETCH(double, valeur);
    QFETCH(QString, saisie);
    QFETCH(QString, colonne);
    // lu and erreur are preset to -1 and "x" so the test proves that a successful read overwrites
    // the value and empties the error.
    double lu = -1;
    QString erreur = QStringLiteral("x");
    QVERIFY(DecimalFr::Lire(texte, QStringLiteral("Indice"), lu, erreur));
    QCOMPARE(lu, valeur);
    QCOMPARE(erreur, QString());
    QCOMPARE(DecimalFr::Saisie(lu), saisie);
    QCOMPARE(DecimalFr::Colonne(lu), colonne);
}

// The advice line is added when the text is not understood or is missing. It is not added for the
// range rules: a negative value, more than 10 digits before the comma or more than 5 decimals.
void TestRecette::decimalRefuse_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("message");
    const QString conseil = QStringLiteral("\r\nSaisissez un nombre comme 12,50.");
    QTest::newRow("point") << "12.5"
                           << QStringLiteral("Valeur incorrecte pour « Indice » : « 12.5 » : le "
                                             "séparateur des décimales est la virgule.") +
                                  conseil;
    QTest::newRow("unité") << "12,5€"
                           << QStringLiteral("Valeur incorrecte pour « Indice » : « 12,5€ » "
                                             "n'est pas un nombre.") +
                                  conseil;
    QTest::newRow("négatif") << "-3"
                             << QStringLiteral("Valeur incorrecte pour « Indice » : « -3 » : une "
                                               "valeur négative n'est pas admise.");
    QTest::newRow("lettres") << "abc"
                             << QStringLiteral("Valeur incorrecte pour « Indice » : « abc » "
                                               "n'est pas un nombre.") +
                                    conseil;
    QTest::newRow("20 chiffres")
        << "12345678901234567890"
        << QStringLiteral("Valeur incorrecte pour « Indice » : « 12345678901234567890 » : 10 "
                          "chiffres au plus avant la virgule.");
    QTest::newRow("6 décimales") << "1,123456"
                                 << QStringLiteral("Valeur incorrecte pour « Indice » : « "
                                                   "1,123456 » : 5 décimales au plus.");
    QTest::newRow("vide") << "  " << QStringLiteral("Valeur manquante pour « Indice ».") + conseil;
    // A comma with no digits after it is refused as not a number, while "100" with no comma at all
    // is accepted.
    QTest::newRow("virgule seule") << "12,"
                                   << QStringLiteral("Valeur incorrecte pour « Indice » : « 12, "
                                                     "» n'est pas un nombre.") +
                                          conseil;
}

void TestRecette::decimalRefuse() {
    QFETCH(QString, texte);
    QFETCH(QString, message);
    // lu is preset to 7 to prove that a refused read leaves the output untouched.
    double lu = 7;
    QString erreur;
    QVERIFY(!DecimalFr::Lire(texte, QStringLiteral("Indice"), lu, erreur));
    QCOMPARE(erreur, message);
    QCOMPARE(lu, 7.0);
}

// Values typed come back as typed from the base, in the edit fields and in the list.
void TestRecette::allerRetourDecimal() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    const QStringList textes = {"12,35", "0,1", "99,99", "1234567890,12345", "0,00001", "33,33"};
    TCClesActes cles(cnx());
    // The table starts empty in this test, so the reload below holds only the six keys added here.
    cles.Charger(4, 0, true);
    for (const QString& texte : textes) {
        // "Clé " is four characters, so mid(4) further down gets the typed text back from the
        // label.
        TCCleActe* cle = cles.Ajouter(QStringLiteral("Clé ") + texte);
        QString erreur;
        QVERIFY(DecimalFr::Lire(texte, QStringLiteral("Indice"), cle->indice, erreur));
        QVERIFY(DecimalFr::Lire(texte, QStringLiteral("Pourcentage"), cle->pourcentage, erreur));
        QVERIFY(DecimalFr::Lire(texte, QStringLiteral("Base calcul"), cle->base_calcul, erreur));
    }
    QVERIFY(cles.Sauver(true));
    TCClesActes relues(cnx());
    relues.Charger(4, 0, true);
    QCOMPARE(relues.Count(), textes.size());
    // Reloaded keys come back in label order. For example, "Clé 0,00001" sorts before "Clé 0,1",
    // which is why Item(1) must show "0,10" below.
    for (int i = 0; i < relues.Count(); ++i) {
        const TCCleActe& cle = *relues.Item(i);
        const QString texte = cle.libelle.mid(4);
        QCOMPARE(DecimalFr::Saisie(cle.indice), texte);
        QCOMPARE(DecimalFr::Saisie(cle.pourcentage), texte);
        QCOMPARE(DecimalFr::Saisie(cle.base_calcul), texte);
    }
    QCOMPARE(DecimalFr::Colonne(relues.Item(1)->indice), QStringLiteral("0,10"));
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

// Keys that share a label (trimmed, without regard to case, inactive ones included) are the
// practice's own data: the save writes them as they are, with the change made and two new keys
// of one label. The label a user would type is told apart by a warning only.
void TestRecette::libelleEnDouble() {
    // Key 2 differs from key 1 only by case and a trailing blank and is inactive, yet it still
    // counts as a duplicate label.
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    inserer(1, 5, 0, QStringLiteral("Visite"), 0);
    inserer(2, 5, 0, QStringLiteral("visite "), -1);
    inserer(3, 5, 0, QStringLiteral("Consultation"), 0);
    TCClesActes cles(cnx());
    cles.Charger(5, 0, true);
    QCOMPARE(cles.Count(), 3);
    // Sorting by label puts "Consultation" first, ahead of "Visite" and "visite ".
    TCCleActe* consultation = cles.Item(0);
    QCOMPARE(consultation->libelle, QStringLiteral("Consultation"));
    // The typed label is trimmed and compared without regard to case, and the warning quotes the
    // trimmed text as typed.
    QCOMPARE(cles.LibelleEnDouble(consultation, QStringLiteral(" VISITE ")),
             QStringLiteral("Une autre clé porte déjà le libellé « VISITE »."));
    QCOMPARE(cles.LibelleEnDouble(consultation, QStringLiteral("Visite 2")), QString());
    // The key being edited is not compared with itself, so retyping its own label in another case
    // gives no warning.
    QCOMPARE(cles.LibelleEnDouble(consultation, QStringLiteral("consultation")), QString());
    consultation->indice = 99;
    cles.Ajouter(QStringLiteral("Nouvelle Clé"))->indice = 2;
    cles.Ajouter(QStringLiteral("Nouvelle Clé"))->indice = 3;
    QVERIFY(cles.Sauver(true));
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
    // Added keys stay at the end of the list after the save, and they get ascending codes in the
    // order they were added.
    const int a = cles.Item(3)->code;
    const int b = cles.Item(4)->code;
    QVERIFY(a > 3 && b > a);
    QCOMPARE(lignes(), (QStringList{"1|5|0|Visite|1.5|10|23|0", "2|5|0|visite |1.5|10|23|-1",
                                    "3|5|0|Consultation|99|10|23|0",
                                    QStringLiteral("%1|5|0|Nouvelle Clé|2|0|0|0").arg(a),
                                    QStringLiteral("%1|5|0|Nouvelle Clé|3|0|0|0").arg(b)}));
}

// A key never stored leaves the list; a stored one stays.
void TestRecette::retirer() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    inserer(1, 5, 0, QStringLiteral("Visite"), 0);
    TCClesActes cles(cnx());
    cles.Charger(5, 0, true);
    TCCleActe* neuve = cles.Ajouter(QStringLiteral("Nouvelle Clé"));
    // A stored key is refused, returns false and stays in the list.
    QVERIFY(!cles.Retirer(cles.Item(0)));
    QCOMPARE(cles.Count(), 2);
    // A key never saved is removed outright, so the save that follows writes nothing new.
    QVERIFY(cles.Retirer(neuve));
    QCOMPARE(cles.Count(), 1);
    QVERIFY(cles.Sauver(true));
    QCOMPARE(lignes(), QStringList{"1|5|0|Visite|1.5|10|23|0"});
}

// Rank then name; a bank without a name reads as "sans nom"; NULL ranks as 0.
void TestRecette::banquesCharger() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    // Two banks share rank 1 and must be sorted by name, which puts Alpha before Zèbre. The
    // unnamed bank with rank 2 comes last.
    insererBanque(1, QStringLiteral("Zèbre"), QStringLiteral("LYON"), 1, 0);
    insererBanque(2, nul(QMetaType::fromType<QString>()), nul(QMetaType::fromType<QString>()), 2,
                  -1);
    insererBanque(3, QStringLiteral("Alpha"), QStringLiteral("PARIS"), 1, 0);
    TCBanques b(cnx());
    b.Charger(true);
    QVERIFY(b.Charge);
    QCOMPARE(b.Count(), 3);
    QCOMPARE(b.Item(0)->raison_sociale, QStringLiteral("Alpha"));
    QCOMPARE(b.Item(1)->raison_sociale, QStringLiteral("Zèbre"));
    // Only a NULL name becomes "sans nom". banqueSansNom shows that empty or blank names read as
    // they are stored.
    QCOMPARE(b.Item(2)->raison_sociale, QStringLiteral("sans nom"));
    QCOMPARE(b.Item(2)->ville, QString());
    QCOMPARE(b.Item(2)->inactif, -1);
    QCOMPARE(b.Item(2)->code, 2);
    // Saved back under the name it was read with.
    QVERIFY(b.Sauver(true));
    // The substituted name is written to raison_sociale, while the NULL ville stays NULL.
    QCOMPARE(banques().at(1), QStringLiteral("2|sans nom|rue|NULL|2|-1"));
}

// The third of five banks moved to the top: ranks 1, 2, 3 for it and the former first two; a
// new bank is inserted with the columns this program does not handle left NULL.
void TestRecette::banquesSauver() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    for (int i = 1; i <= 5; ++i)
        insererBanque(i, QStringLiteral("B%1").arg(i), QStringLiteral("V%1").arg(i), i, 0);
    TCBanques b(cnx());
    b.Charger(true);
    // Moving index 2 (B3) to index 0 gives B3, B1, B2, B4, B5.
    b.Deplacer(2, 0);
    TCBanque* neuve = b.Ajouter();
    QCOMPARE(neuve->raison_sociale, QStringLiteral("Nouvelle banque"));
    // 9999 is the placeholder rank until Numeroter renumbers the list.
    QCOMPARE(neuve->ordre, 9999);
    neuve->ville = QStringLiteral("LYON");
    // Numeroter gives ranks from 1 by position, so B3, B1, B2, B4, B5 and the new bank get 1 to 6.
    // Codes do not change.
    b.Numeroter();
    QVERIFY(b.Sauver(true));
    QVERIFY(neuve->code > 5);
    QCOMPARE(banques(), (QStringList{"1|B1|rue|V1|2|0", "2|B2|rue|V2|3|0", "3|B3|rue|V3|1|0",
                                     "4|B4|rue|V4|4|0", "5|B5|rue|V5|5|0",
                                     QString::number(neuve->code) +
                                         QStringLiteral("|Nouvelle banque|NULL|LYON|6|0")}));
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

// Banks stored without a name (empty, blanks) are saved back as they are, with the change made
// to another bank and the new one.
void TestRecette::banqueSansNom() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    insererBanque(1, QStringLiteral("B1"), QStringLiteral("V1"), 1, 0);
    // An empty name and a blank name must both survive the load and the save unchanged. They are
    // not replaced by "sans nom".
    insererBanque(2, QString(QLatin1String("")), QStringLiteral("V2"), 2, 0);
    insererBanque(3, QStringLiteral("   "), QStringLiteral("V3"), 3, -1);
    TCBanques b(cnx());
    b.Charger(true);
    QCOMPARE(b.Item(1)->raison_sociale, QString());
    b.Item(0)->ville = QStringLiteral("AILLEURS");
    // Rank order is B1, the empty name, then the blank name. Moving the blank-named bank to the
    // top and renumbering gives ranks 2, 3, 1 to codes 1, 2, 3, and 4 to the new bank.
    b.Deplacer(2, 0);
    TCBanque* neuve = b.Ajouter();
    b.Numeroter();
    QVERIFY(b.Sauver(true));
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
    QVERIFY(neuve->code > 3);
    QCOMPARE(banques(), (QStringList{"1|B1|rue|AILLEURS|2|0", "2||rue|V2|3|0", "3|   |rue|V3|1|-1",
                                     QString::number(neuve->code) +
                                         QStringLiteral("|Nouvelle banque|NULL|NULL|4|0")}));
}

// Codes are split on ';', each piece is trimmed, empty pieces are dropped and the order is kept.
// An empty value gives an empty list.
void TestRecette::codesAutorises_data() {
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("vide") << "" << QStringList();
    QTest::newRow("blancs et vides") << " 4;;9 " << QStringList{"4", "9"};
    QTest::newRow("blancs dans les pièces") << "4 ; 15;  ;9" << QStringList{"4", "15", "9"};
}

void TestRecette::codesAutorises() {
    QFETCH(QString, valeur);
    QFETCH(QStringList, codes);
    QCOMPARE(TCRecettePersonnelle::CodesAutorises(valeur), codes);
}

// The main built here needs no GUI. The moc include is required because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecette)
#include "tst_recette.moc"
