// The laboratory-results settings page, driven as a user would, on every backend.

#include "core/CConnexion.h"
#include "gateways/OpthPrim.h"
#include "settings/COption.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// Drives the hPrim settings page `TfOpthPrim` through Qt Test against each backend named in the
// "base" data column, and checks what ends up in `OPT_PARAM_MEDECIN`. Each test calls
// `ouvrirBase`, which empties the question and option tables and seeds six questions. The test
// then stores starting options with `option()`, shows the page and waits for `ListesChargees()`.
// It works the widgets as a user would and reads the stored rows back through `lignes()`. `cnx()`
// relies on `m_ctx`, which exists only after `ouvrirBase` succeeds; `cleanup` drops it after every
// test.
const QString kTitre =
    QStringLiteral("Le %date_jour résultat %labo du %date_resultat (%utilisateur)");

// Item texts in display order, so a whole combo box can be compared with one `QCOMPARE`.
QStringList textes(const QComboBox* liste) {
    QStringList t;
    for (int i = 0; i < liste->count(); ++i)
        t << liste->itemText(i);
    return t;
}
} // namespace

class TesthPrim : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void cleanupTestCase() { m_bases.clear(); }

    void creation_data() { BasesTest::ajouterDonnees(); }
    void creation();
    void affichage_data() { BasesTest::ajouterDonnees(); }
    void affichage();
    void appliquer_data() { BasesTest::ajouterDonnees(); }
    void appliquer();
    void appliquerAvantListes_data() { BasesTest::ajouterDonnees(); }
    void appliquerAvantListes();
    void insererMotCle_data();
    void insererMotCle();
    void echecEnregistrement_data() { BasesTest::ajouterDonnees(); }
    void echecEnregistrement();

private:
    // Returns false when `m_bases` has no connection for the backend; callers then return early,
    // so the test passes without checking anything.
    bool ouvrirBase(const QString& backend);
    std::unique_ptr<TfOpthPrim> ouvrirPage();
    void option(const QString& mnemonique, int num, const QString& texte = QString());
    void question(int code, const QString& libelle, int type);
    // "mnemonique|valeur_num|valeur_chaine" of the practice's hPrim options, by mnemonic.
    QStringList lignes();
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }

    TBasesParBackend m_bases;
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
};

bool TesthPrim::ouvrirBase(const QString& backend) {
    TCConnexion* connexion = m_bases.connexion(backend);
    if (!connexion)
        return false;
    // `m_doubles` is built before the context, and `cleanup` destroys them in the reverse order.
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Both tables are emptied so that the question lists and the `lignes()` snapshot hold only
    // what the test itself inserts.
    cnx().Execute(QStringLiteral("DELETE FROM QUE_QUESTION"), false);
    cnx().Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN"), false);
    // Per the expectations in `creation`, the three type-5 questions fill the first-name and name
    // lists, the two type-3 ones fill the date list, and the type-1 one appears in neither.
    question(11, QStringLiteral("Prénom enfant"), 5);
    question(12, QStringLiteral("Nom enfant"), 5);
    question(13, QStringLiteral("Autre texte"), 5);
    question(21, QStringLiteral("Date de naissance"), 3);
    question(22, QStringLiteral("Date acte"), 3);
    question(31, QStringLiteral("Poids"), 1);
    return true;
}

void TesthPrim::cleanup() {
    // Objects queued with `deleteLater` are destroyed here, while the context they were built on
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_doubles.reset();
}

void TesthPrim::question(int code, const QString& libelle, int type) {
    // Every seeded question belongs to class 1; the code, label and type are bound as parameters.
    cnx().Execute(
        QStringLiteral("INSERT INTO QUE_QUESTION (code_question, code_classe_question, "
                       "libelle, type_question) VALUES (:c, 1, :l, :t)"),
        false,
        {{QStringLiteral("c"), code}, {QStringLiteral("l"), libelle}, {QStringLiteral("t"), type}});
}

void TesthPrim::option(const QString& mnemonique, int num, const QString& texte) {
    // Rows saved here come back from `lignes()` under `code_medecin = -1`. A failed save fails the
    // test, but `QVERIFY` returns only from this helper.
    TCOptionItem o(cnx(), 0, mnemonique, -1, num, texte);
    QVERIFY(o.Sauver(false));
}

// A row with `valeur_num` 12 and a null `valeur_chaine` reads as "HPR_QNOM|12|". Nulls become 0
// and an empty string, and a failed query yields an empty list.
QStringList TesthPrim::lignes() {
    QStringList l;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(
            QStringLiteral("SELECT mnemonique, valeur_num, valeur_chaine FROM OPT_PARAM_MEDECIN "
                           "WHERE code_medecin = -1 ORDER BY mnemonique"),
            rs))
        return l;
    for (; !rs->Eof(); rs->Next())
        l << rs->AsString(QStringLiteral("mnemonique")) + QLatin1Char('|') +
                 QString::number(rs->AsIntegerOu(QStringLiteral("valeur_num"), 0)) +
                 QLatin1Char('|') + rs->AsStringOu(QStringLiteral("valeur_chaine"));
    return l;
}

// The page has no parent and belongs to the returned pointer. It is shown so that the `isVisible`
// checks on its child widgets mean something.
std::unique_ptr<TfOpthPrim> TesthPrim::ouvrirPage() {
    auto page = std::make_unique<TfOpthPrim>(m_ctx->contexte(), nullptr);
    page->resize(900, 700);
    page->show();
    return page;
}

void TesthPrim::creation() {
    QFETCH(QString, base);
    if (!ouvrirBase(base))
        return;
    auto page = ouvrirPage();
    // The options exist as soon as the page shows, with their defaults.
    QCOMPARE(lignes(),
             (QStringList{QStringLiteral("HPR_AGE_MIN|0|"),
                          QStringLiteral("HPR_CHAINE_TITRE|0|") + kTitre,
                          QStringLiteral("HPR_QDATE|0|"), QStringLiteral("HPR_QNOM|0|"),
                          QStringLiteral("HPR_QPRENOM|0|"), QStringLiteral("HPT_AGE_MODE|0|")}));
    QCOMPARE(page->zChaineTitre->text(), kTitre);
    // The waiting panel stays up until the lists load. `QTRY_VERIFY` spins the event loop, which
    // lets the loading finish.
    QVERIFY(page->pnlAttente->isVisible());
    QTRY_VERIFY(page->ListesChargees());
    QVERIFY(!page->pnlAttente->isVisible());
    // The lists are sorted by label, not by code: questions inserted as 11, 12, 13 (Prénom, Nom,
    // Autre) appear as Autre, Nom, Prénom.
    const QStringList texte{QStringLiteral("Autre texte"), QStringLiteral("Nom enfant"),
                            QStringLiteral("Prénom enfant")};
    QCOMPARE(textes(page->cbQPrenom), texte);
    QCOMPARE(textes(page->cbQNom), texte);
    QCOMPARE(textes(page->cbQDate),
             (QStringList{QStringLiteral("Date acte"), QStringLiteral("Date de naissance")}));
    for (QCheckBox* c : {page->chkQPrenom, page->chkQNom, page->chkQDate})
        QVERIFY(!c->isChecked());
    for (QComboBox* l : {page->cbQPrenom, page->cbQNom, page->cbQDate}) {
        QVERIFY(!l->isEnabled());
        QCOMPARE(l->currentIndex(), -1);
    }
    // An age of 0: neither choice of the automatic search is offered.
    QVERIFY(!page->rdCollateraux->isEnabled());
    QVERIFY(!page->rdQuestionDate->isEnabled());
    QVERIFY(page->rdCollateraux->isChecked());
    QVERIFY(!page->chkArcBase->isChecked());
    QVERIFY(!page->bExAppliquer->isEnabled());
    // Six default rows are written, none of them `HPR_ARCDB`; that row first appears after an
    // apply, as in `appliquerAvantListes`.
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

void TesthPrim::affichage() {
    QFETCH(QString, base);
    if (!ouvrirBase(base))
        return;
    option(QStringLiteral("HPR_QNOM"), 12);
    // A stored code matching no question leaves the box unticked and its list without a selection,
    // as checked below.
    option(QStringLiteral("HPR_QPRENOM"), 99); // no such question
    option(QStringLiteral("HPR_QDATE"), 21);
    option(QStringLiteral("HPR_AGE_MIN"), 5);
    option(QStringLiteral("HPT_AGE_MODE"), 1);
    // `HPR_ARCDB` at -1 shows as a ticked `chkArcBase`, and `HPT_AGE_MODE` at 1 selects
    // `rdQuestionDate`, which age 5 keeps enabled.
    option(QStringLiteral("HPR_ARCDB"), -1);
    option(QStringLiteral("HPR_CHAINE_TITRE"), 0, QStringLiteral("Résultat %labo"));
    auto page = ouvrirPage();
    QTRY_VERIFY(page->ListesChargees());
    QVERIFY(page->chkQNom->isChecked());
    QVERIFY(page->cbQNom->isEnabled());
    QCOMPARE(page->cbQNom->currentText(), QStringLiteral("Nom enfant"));
    QVERIFY(!page->chkQPrenom->isChecked());
    QVERIFY(!page->cbQPrenom->isEnabled());
    QCOMPARE(page->cbQPrenom->currentIndex(), -1);
    QVERIFY(page->chkQDate->isChecked());
    QCOMPARE(page->cbQDate->currentText(), QStringLiteral("Date de naissance"));
    QCOMPARE(page->zAgeMin->value(), 5);
    QVERIFY(page->rdQuestionDate->isChecked());
    QVERIFY(page->rdQuestionDate->isEnabled());
    QVERIFY(page->chkArcBase->isChecked());
    QCOMPARE(page->zChaineTitre->text(), QStringLiteral("Résultat %labo"));
    // Loading stored values must not count as a change, so Apply stays disabled.
    QVERIFY(!page->bExAppliquer->isEnabled());
    // One capture per backend is saved, named after the "base" data value.
    QVERIFY(QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES)));
    QVERIFY(page->grab().save(QStringLiteral(TAVADMIN_CAPTURES "/TfOpthPrim-") + base +
                              QStringLiteral(".png")));
}

void TesthPrim::appliquer() {
    QFETCH(QString, base);
    if (!ouvrirBase(base))
        return;
    option(QStringLiteral("HPR_QNOM"), 12);
    option(QStringLiteral("HPR_QDATE"), 21);
    option(QStringLiteral("HPR_AGE_MIN"), 5);
    option(QStringLiteral("HPT_AGE_MODE"), 1);
    auto page = ouvrirPage();
    QTRY_VERIFY(page->ListesChargees());
    // "Nom de l'Enfant " unticked: 0 is stored though a question stays selected.
    page->chkQNom->click();
    QVERIFY(!page->cbQNom->isEnabled());
    QCOMPARE(page->cbQNom->currentText(), QStringLiteral("Nom enfant"));
    QVERIFY(page->bExAppliquer->isEnabled());
    page->chkQPrenom->click();
    QVERIFY(page->cbQPrenom->isEnabled());
    // Index 2 of the sorted list is "Prénom enfant", so code 11 is expected for `HPR_QPRENOM`.
    page->cbQPrenom->setCurrentIndex(2);
    page->zChaineTitre->setText(QStringLiteral("Résultat du %date_resultat"));
    page->chkArcBase->click();
    // Age back to 0: the choices are disabled, the one selected is still stored.
    page->zAgeMin->setValue(0);
    QVERIFY(!page->rdQuestionDate->isEnabled());
    page->bExAppliquer->click();
    QVERIFY2(m_ctx->messages().erreurs.isEmpty(),
             qPrintable(m_ctx->messages().erreurs.value(0).texte));
    QVERIFY(!page->bExAppliquer->isEnabled());
    // Seven rows are expected. `HPR_ARCDB` becomes -1 from the ticked box, and `HPT_AGE_MODE`
    // keeps 1 although age 0 disabled its buttons.
    QCOMPARE(lignes(),
             (QStringList{QStringLiteral("HPR_AGE_MIN|0|"), QStringLiteral("HPR_ARCDB|-1|"),
                          QStringLiteral("HPR_CHAINE_TITRE|0|Résultat du %date_resultat"),
                          QStringLiteral("HPR_QDATE|21|"), QStringLiteral("HPR_QNOM|0|"),
                          QStringLiteral("HPR_QPRENOM|11|"), QStringLiteral("HPT_AGE_MODE|1|")}));
}

void TesthPrim::appliquerAvantListes() {
    QFETCH(QString, base);
    if (!ouvrirBase(base))
        return;
    option(QStringLiteral("HPR_QNOM"), 12);
    option(QStringLiteral("HPR_QDATE"), 22);
    auto page = ouvrirPage();
    // Applied before the lists are filled: the stored questions stay chosen.
    QVERIFY(!page->ListesChargees());
    page->zChaineTitre->setText(QStringLiteral("Titre"));
    // `Valider` is called directly while the lists are still unloaded; by the time it returns they
    // are loaded.
    page->Valider();
    QVERIFY(page->ListesChargees());
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
    // `HPR_QNOM` 12 and `HPR_QDATE` 22 survive the early apply, and `HPR_ARCDB` is written with 0
    // from the unticked box.
    QCOMPARE(lignes(),
             (QStringList{QStringLiteral("HPR_AGE_MIN|0|"), QStringLiteral("HPR_ARCDB|0|"),
                          QStringLiteral("HPR_CHAINE_TITRE|0|Titre"),
                          QStringLiteral("HPR_QDATE|22|"), QStringLiteral("HPR_QNOM|12|"),
                          QStringLiteral("HPR_QPRENOM|0|"), QStringLiteral("HPT_AGE_MODE|0|")}));
}

void TesthPrim::insererMotCle_data() {
    // Each row gives a selection start and length in `kTitre`, the object name of a keyword
    // button, and the expected text after the click.
    QTest::addColumn<int>("debut");
    QTest::addColumn<int>("longueur");
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<QString>("attendu");
    // Offset 14, length 9 is "résultat ", checked in the test itself; `bIns4` replaces it with
    // "%labo", which gives "%labo%labo".
    QTest::newRow("résultat remplacé par %labo")
        << 14 << 9 << "bIns4"
        << "Le %date_jour %labo%labo du %date_resultat (%utilisateur)";
    // With no selection and the cursor at 0, `bIns2` inserts "%utilisateur" in front of the text.
    QTest::newRow("au début, sans sélection")
        << 0 << 0 << "bIns2"
        << "%utilisateurLe %date_jour résultat %labo du %date_resultat "
           "(%utilisateur)";
    QTest::newRow("tout remplacé") << 0 << int(kTitre.size()) << "bIns3"
                                   << "%date_resultat";
    // Offset 3, length 10 covers "%date_jour", which `bIns1` writes back identically, so the text
    // does not change.
    QTest::newRow("%date_jour") << 3 << 10 << "bIns1"
                                << "Le %date_jour résultat %labo du %date_resultat (%utilisateur)";
}

void TesthPrim::insererMotCle() {
    QFETCH(int, debut);
    QFETCH(int, longueur);
    QFETCH(QString, bouton);
    QFETCH(QString, attendu);
    // Only the embedded Firebird backend is used here, because the data rows describe text edits
    // rather than bases.
    if (!ouvrirBase(QStringLiteral("firebird-embarque")))
        return;
    auto page = ouvrirPage();
    QTRY_VERIFY(page->ListesChargees());
    // Guards the offsets of the first data row against a change to `kTitre`.
    QCOMPARE(kTitre.mid(14, 9), QStringLiteral("résultat "));
    page->zChaineTitre->setFocus();
    page->zChaineTitre->setSelection(debut, longueur);
    // A zero-length selection places no cursor, so the insertion point is set explicitly.
    if (longueur == 0)
        page->zChaineTitre->setCursorPosition(debut);
    auto* b = page->findChild<QPushButton*>(bouton);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(page->zChaineTitre->text(), attendu);
    // Apply is enabled exactly when the click changed the text; the `%date_jour` row leaves it
    // disabled.
    QCOMPARE(page->bExAppliquer->isEnabled(), attendu != kTitre);
}

void TesthPrim::echecEnregistrement() {
    QFETCH(QString, base);
    if (!ouvrirBase(base))
        return;
    option(QStringLiteral("HPR_QNOM"), 12);
    auto page = ouvrirPage();
    QTRY_VERIFY(page->ListesChargees());
    page->chkQNom->click();
    page->zChaineTitre->setText(QStringLiteral("Nouveau"));
    // The server refuses the title, third of the options written: the unit rolls back, so the
    // name question is not cleared, and the page keeps its changes for another try.
    const QStringList avant = lignes();
    cnx().Execute(QStringLiteral("ALTER TABLE OPT_PARAM_MEDECIN ADD CONSTRAINT CK_HPRIM_TEST "
                                 "CHECK (valeur_chaine <> 'Nouveau')"),
                  false);
    // Earlier messages are cleared so that the one error expected from this apply can be counted
    // exactly.
    m_ctx->messages().vider();
    page->bExAppliquer->click();
    // The constraint is dropped before any assertion, so a failing check cannot leave the table
    // constrained for the following tests.
    cnx().Execute(QStringLiteral("ALTER TABLE OPT_PARAM_MEDECIN DROP CONSTRAINT CK_HPRIM_TEST"),
                  false);
    QCOMPARE(m_ctx->messages().erreurs.size(), 1);
    QVERIFY(page->bExAppliquer->isEnabled());
    QCOMPARE(lignes(), avant);
    // Confirms the snapshot held the name question at 12, so equality at the line above proves
    // that the untick of `chkQNom` was not stored.
    QVERIFY(avant.contains(QStringLiteral("HPR_QNOM|12|")));
}

QTEST_MAIN(TesthPrim)
#include "tst_hprim.moc"
