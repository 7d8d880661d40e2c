// The gateways page on the demo practice, driven as a user would, on every backend: the
// gateways and their nomenclature elements, the shortcuts, the test panel, and the bad input
// that must be refused without writing anything.

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "gateways/OptPasserelle.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Drives the gateways page as a user would. Each test builds a new database with the demo
// practice, opens the page, moves its widgets and checks both the page and the tables.
// `TDoublesPlateforme` stands in for the shell: it records launches, the computer name and the
// program folder. `TServiceMessagesScripte` answers prompts from queued `saisies` and questions
// from queued `reponses`, and records every message and error.
class TestOptPasserelle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every row; the page goes before the context it was built on.
    void cleanup();

    void ouverture_data() { BasesTest::ajouterDonnees(); }
    void ouverture();
    void nouvellePasserelle_data() { BasesTest::ajouterDonnees(); }
    void nouvellePasserelle();
    void libelleEnDouble_data() { BasesTest::ajouterDonnees(); }
    void libelleEnDouble();
    void donneesStockees_data();
    void donneesStockees();
    void suppressionUtilisee_data() { BasesTest::ajouterDonnees(); }
    void suppressionUtilisee();
    void suppressionLibre_data() { BasesTest::ajouterDonnees(); }
    void suppressionLibre();
    void elements_data() { BasesTest::ajouterDonnees(); }
    void elements();
    void detailsSansElement_data() { BasesTest::ajouterDonnees(); }
    void detailsSansElement();
    void raccourcisListeEtOrdre_data() { BasesTest::ajouterDonnees(); }
    void raccourcisListeEtOrdre();
    // Has no `_data` slot: it runs once, on the backend it names itself.
    void ordreTabulationRaccourci();
    void raccourciNouveauEtSaisie_data() { BasesTest::ajouterDonnees(); }
    void raccourciNouveauEtSaisie();
    void raccourciNouveauSupprime_data() { BasesTest::ajouterDonnees(); }
    void raccourciNouveauSupprime();
    void ordinateurs_data() { BasesTest::ajouterDonnees(); }
    void ordinateurs();
    void panneauTest_data() { BasesTest::ajouterDonnees(); }
    void panneauTest();
    void assistantParametres_data() { BasesTest::ajouterDonnees(); }
    void assistantParametres();
    void assistantParametresInstalle_data() { BasesTest::ajouterDonnees(); }
    void assistantParametresInstalle();
    void contratRaccourcis_data() { BasesTest::ajouterDonnees(); }
    void contratRaccourcis();
    void typeInconnu_data() { BasesTest::ajouterDonnees(); }
    void typeInconnu();
    void sansTableRaccourcis_data() { BasesTest::ajouterDonnees(); }
    void sansTableRaccourcis();

private:
    // Gives false when the backend can't be created or the demo can't be loaded or opened; the
    // test then returns without failing. Messages produced while loading the demo are cleared so
    // they aren't counted.
    bool ouvrirBase();
    // Deletes any page still open before building the next, so the QPointer always tracks the page
    // shown.
    TfOptPasserelle* ouvrirPage();
    void selectionner(TfOptPasserelle& p, const QString& libelle);
    void choisirRaccourci(TfOptPasserelle& p, const QString& libelle);
    int compter(const QString& table, const QString& condition = QString(),
                const TParametres& parametres = {});
    QString texte(const QString& colonne, const QString& table, const QString& condition,
                  const TParametres& parametres);
    QStringList libellesSelecteur(TfOptPasserelle& p);
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
    // A QPointer turns null when the page is destroyed, including when the page closes and deletes
    // itself; `contratRaccourcis` waits on that.
    QPointer<TfOptPasserelle> m_page;
};

void TestOptPasserelle::cleanup() {
    // The page is deleted and the deferred deletions flushed before the context is reset, so
    // nothing the page owns outlives the connection it uses.
    delete m_page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_doubles.reset();
}

bool TestOptPasserelle::ouvrirBase() {
    QFETCH(QString, base);
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_ctx = TContexteTest::surNouvelleBase(base);
    if (!m_ctx || !ChargerCabinetDemo(cnx()) || !OuvrirSessionDemo(m_ctx->contexte()))
        return false;
    messages().vider();
    return true;
}

TfOptPasserelle* TestOptPasserelle::ouvrirPage() {
    delete m_page;
    m_page = new TfOptPasserelle(m_ctx->contexte(), nullptr);
    m_page->resize(1000, 700);
    m_page->show();
    return m_page;
}

// An empty condition becomes "1 = 1", which counts every row of the table.
int TestOptPasserelle::compter(const QString& table, const QString& condition,
                               const TParametres& parametres) {
    return cnx().lookupInt(QStringLiteral("COUNT(*)"), table,
                           condition.isEmpty() ? QStringLiteral("1 = 1") : condition, parametres);
}

QString TestOptPasserelle::texte(const QString& colonne, const QString& table,
                                 const QString& condition, const TParametres& parametres) {
    QString valeur;
    cnx().lookupString(colonne, table, condition, valeur, parametres);
    return valeur;
}

// The selector's entries in display order, so a test can check both their set and their order.
QStringList TestOptPasserelle::libellesSelecteur(TfOptPasserelle& p) {
    QStringList l;
    for (int i = 0; i < p.cbSelectInterface->count(); ++i)
        l << p.cbSelectInterface->itemText(i);
    return l;
}

// `setCurrentIndex` from code does not emit `activated`, which Qt emits only for user choices, so
// it is emitted here to run the page's handler. A failing `QVERIFY2` returns from this helper
// only; the test goes on but is already marked failed.
void TestOptPasserelle::selectionner(TfOptPasserelle& p, const QString& libelle) {
    const int i = p.cbSelectInterface->findText(libelle);
    QVERIFY2(i >= 0, qPrintable(libelle));
    p.cbSelectInterface->setCurrentIndex(i);
    Q_EMIT p.cbSelectInterface->activated(i);
}

// The list shows orders, not labels, so each row is made current in turn until the editor shows
// the wanted label. Index 1 of `pcPasserelle` is the shortcuts tab.
void TestOptPasserelle::choisirRaccourci(TfOptPasserelle& p, const QString& libelle) {
    p.pcPasserelle->setCurrentIndex(1);
    for (int i = 0; i < p.lstRaccourcis->count(); ++i) {
        QListWidgetItem* entree = p.lstRaccourcis->item(i);
        p.lstRaccourcis->setCurrentItem(entree);
        if (p.TxtRaccourciLibelle->text() == libelle)
            return;
    }
    QFAIL(qPrintable(QStringLiteral("raccourci absent : ") + libelle));
}

// Opening raises neither error nor message. The selector is sorted by label, and the first gateway
// is shown with its type and its two elements. Choosing another gateway loads its options and its
// four elements without enabling apply.
void TestOptPasserelle::ouverture() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY2(messages().messages.isEmpty(), qPrintable(messages().textes().join(" / ")));
    QCOMPARE(libellesSelecteur(p),
             (QStringList{QStringLiteral("Laboratoire Bioparc (Tups)"),
                          QStringLiteral("Logiciel de radiologie eMed"),
                          QStringLiteral("Référence interne"),
                          QStringLiteral("Sigems - Clinique du Parc"),
                          QStringLiteral("TavService (messagerie sécurisée)")}));
    QCOMPARE(p.cbInterfaceType->currentText(), QStringLiteral("Tups - SFTP"));
    QCOMPARE(p.lvNomenclature->topLevelItemCount(), 2);
    QCOMPARE(p.lvNomenclature->topLevelItem(0)->text(2),
             QStringLiteral("Numération formule sanguine"));
    QVERIFY(!p.bExAppliquer->isEnabled());
    selectionner(p, QStringLiteral("Sigems - Clinique du Parc"));
    // Options stored with CR LF are shown with plain newlines in the text box.
    QCOMPARE(p.memoPasserelleOption->toPlainText(),
             QStringLiteral("SERVEUR=sigems.clinique-du-parc.fr\nPORT=8443"));
    QVERIFY(p.chkPasserelleModeIntercatif->isChecked());
    QCOMPARE(p.lvNomenclature->topLevelItemCount(), 4);
    QVERIFY(!p.bExAppliquer->isEnabled());
    QVERIFY(messages().erreurs.isEmpty());
    QVERIFY(messages().messages.isEmpty());
}

// The label typed at the prompt has blanks, a tab and control characters around it, and is kept as
// "Passerelle Dopasys". A gateway not yet applied shows code 0 and type "personnalisée", and no
// element can be added to it before apply.
void TestOptPasserelle::nouvellePasserelle() {
    if (!ouvrirBase())
        return;
    const int elementsAvant = compter(QStringLiteral("REF_NOMENCLATURE"));
    TfOptPasserelle& p = *ouvrirPage();
    messages().saisies.enqueue(
        {MsgResultat::Ok, QStringLiteral("  \x01Passerelle Dopasys \t\x1f")});
    p.bInterfaceNew->click();
    QCOMPARE(messages().invites.first().titre, QStringLiteral("Interface / Passerelle"));
    QCOMPARE(p.cbSelectInterface->currentText(), QStringLiteral("Passerelle Dopasys"));
    QCOMPARE(p.zInterfaceCode->text(), QStringLiteral("0"));
    QCOMPARE(p.cbInterfaceType->currentText(), QStringLiteral("personnalisée"));
    QCOMPARE(p.lvNomenclature->topLevelItemCount(), 0);
    QVERIFY(p.bExAppliquer->isEnabled());
    p.bAjouterNomcl->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral(
                 "Vous devez d'abord valider la définition de votre nouvelle passerelle (bouton "
                 "[appliquer]),  avant de pouvoir lui associer des éléments de nomenclatures.")});
    // The assertion below shows index 6 stored as `type_interface` 6, and the box's newlines
    // stored as CR LF.
    p.cbInterfaceType->setCurrentIndex(6);
    p.memoPasserelleOption->setPlainText(QStringLiteral("A=1\nB=2"));
    p.bExAppliquer->click();
    QCOMPARE(texte(QStringLiteral("options"), QStringLiteral("OPT_INTERFACE"),
                   QStringLiteral("libelle = :l"),
                   {{QStringLiteral("l"), QStringLiteral("Passerelle Dopasys")}}),
             QStringLiteral("A=1\r\nB=2"));
    QVERIFY(!p.bExAppliquer->isEnabled());
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE"),
                     QStringLiteral("libelle = :l AND "
                                    "type_interface = 6"),
                     {{QStringLiteral("l"), QStringLiteral("Passerelle Dopasys")}}),
             1);
    // Selecting the new gateway loaded no element of the others.
    QCOMPARE(compter(QStringLiteral("REF_NOMENCLATURE")), elementsAvant);
    // After apply the selector is back on its first entry.
    QCOMPARE(p.cbSelectInterface->currentIndex(), 0);

    // A new gateway deleted before apply goes at once and leaves the page unmodified.
    messages().saisies.enqueue({MsgResultat::Ok, QStringLiteral("Provisoire")});
    p.bInterfaceNew->click();
    p.SetModifie(false);
    messages().reponses.enqueue(MsgResultat::Oui);
    p.bInterfaceSuppr->click();
    QVERIFY(!libellesSelecteur(p).contains(QStringLiteral("Provisoire")));
    QVERIFY(!p.bExAppliquer->isEnabled());
    QVERIFY(messages().erreurs.isEmpty());
}

// A name typed that another gateway has: a question at apply; "Non" writes nothing and keeps
// the page open with its changes, "Oui" applies.
void TestOptPasserelle::libelleEnDouble() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    messages().saisies.enqueue({MsgResultat::Ok, QStringLiteral("sigems - clinique du PARC")});
    p.bInterfaceNew->click();
    messages().vider();
    messages().reponses.enqueue(MsgResultat::Non);
    p.bExClose->click();
    const QString question = QStringLiteral(
        "Une autre passerelle porte déjà le libellé \u00ab sigems - clinique du PARC \u00bb."
        "\r\nAppliquer quand même ?");
    QCOMPARE(messages().textes(), QStringList{question});
    // The duplicate question is asked as a Oui/Non question.
    QCOMPARE(messages().messages.first().drapeaux, int(MsgFlag::OuiNon | MsgFlag::Question));
    // Five is the demo's gateway count, so "Non" wrote nothing.
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE")), 5);
    // Nothing is lost: the page stays open with the new gateway.
    QVERIFY(m_page);
    QVERIFY(p.isVisible());
    QVERIFY(p.bExAppliquer->isEnabled());
    QVERIFY(libellesSelecteur(p).contains(QStringLiteral("sigems - clinique du PARC")));
    messages().vider();
    messages().reponses.enqueue(MsgResultat::Oui);
    // The same question comes again at apply; "Oui" this time stores the new row, making six.
    p.bExAppliquer->click();
    QCOMPARE(messages().textes(), QStringList{question});
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE")), 6);
    // The new row is the one of the highest key (a MySQL comparison ignores case).
    QCOMPARE(texte(QStringLiteral("libelle"), QStringLiteral("OPT_INTERFACE"),
                   QStringLiteral("code_interface = (SELECT MAX(code_interface) FROM "
                                  "OPT_INTERFACE)"),
                   {}),
             QStringLiteral("sigems - clinique du PARC"));
    QVERIFY(!p.bExAppliquer->isEnabled());
}

// Each backend is crossed with the two kinds of change, giving rows named like "<base> mnemonique"
// and "<base> raccourci".
void TestOptPasserelle::donneesStockees_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("changement");
    for (const QString& base : BasesTest::disponibles())
        for (const char* changement : {"mnemonique", "raccourci"})
            QTest::newRow(qPrintable(base + QLatin1Char(' ') + QLatin1String(changement)))
                << base << QString::fromLatin1(changement);
}

// The practice holds two gateways of one name, a gateway without a name and an element without
// a reference: an unrelated change is applied without a question, and those rows stay as they
// were.
void TestOptPasserelle::donneesStockees() {
    QFETCH(QString, changement);
    if (!ouvrirBase())
        return;
    const int sigems =
        cnx().lookupInt(QStringLiteral("code_interface"), QStringLiteral("OPT_INTERFACE"),
                        QStringLiteral("libelle = 'Sigems - Clinique du Parc'"));
    // Code 801 repeats a stored label in other case, and code 802 has an empty label: both are
    // states the page's own checks would question if they were typed.
    cnx().Execute(QStringLiteral("INSERT INTO OPT_INTERFACE (code_interface, libelle, "
                                 "mnemonique, type_interface, mode) VALUES (801, 'SIGEMS - "
                                 "clinique du parc', 'SIG2', 1, 0)"),
                  false);
    cnx().Execute(QStringLiteral("INSERT INTO OPT_INTERFACE (code_interface, libelle, "
                                 "mnemonique, type_interface, mode) VALUES (802, '', 'VIDE', 0, "
                                 "0)"),
                  false);
    cnx().Execute(QStringLiteral("INSERT INTO REF_NOMENCLATURE (code_nomcl, code_passerelle, "
                                 "nomenclature, code_element, nature, libelle, valeur) VALUES "
                                 "(8801, :p, 'SEXE', '', 'N', 'Sans référence', 'V')"),
                  false, {{QStringLiteral("p"), sigems}});
    // Code, label and mnemonic of every row, sorted by code, so the whole table can be compared
    // before and after apply.
    const auto passerelles = [this] {
        QStringList l;
        std::unique_ptr<TCRecordSet> rs;
        if (cnx().OpenRecordSet(
                QStringLiteral("SELECT * FROM OPT_INTERFACE ORDER BY code_interface"), rs))
            for (; !rs->Eof(); rs->Next())
                l << rs->AsString(QStringLiteral("code_interface")) + QLatin1Char('|') +
                         rs->AsString(QStringLiteral("libelle")) + QLatin1Char('|') +
                         rs->AsString(QStringLiteral("mnemonique"));
        return l;
    };
    const QStringList avant = passerelles();
    const QString elementAvant =
        texte(QStringLiteral("libelle"), QStringLiteral("REF_NOMENCLATURE"),
              QStringLiteral("code_nomcl = 8801 AND code_element = ''"), {});
    QCOMPARE(elementAvant, QStringLiteral("Sans référence"));

    TfOptPasserelle& p = *ouvrirPage();
    selectionner(p, QStringLiteral("Sigems - Clinique du Parc"));
    // The elements tab is shown so the stored element list is live while the change is made.
    p.pcInterface->setCurrentIndex(1);
    QStringList attendu = avant;
    // The mnemonic "REF" becomes "REF2", so the expected table is the old one with "2" appended to
    // the row ending in "|REF".
    if (changement == QLatin1String("mnemonique")) {
        selectionner(p, QStringLiteral("Référence interne"));
        p.zInterfaceMnemonique->selectAll();
        QTest::keyClicks(p.zInterfaceMnemonique, QStringLiteral("REF2"));
        for (QString& l : attendu)
            if (l.endsWith(QLatin1String("|REF")))
                l += QLatin1Char('2');
    } else {
        // The other change adds a shortcut and leaves every gateway row alone, so the expected
        // table is the same as before.
        p.pcPasserelle->setCurrentIndex(1);
        p.actionRaccourciNew->trigger();
        p.TxtRaccourciLibelle->selectAll();
        QTest::keyClicks(p.TxtRaccourciLibelle, QStringLiteral("Raccourci essai"));
    }
    QVERIFY(p.bExAppliquer->isEnabled());
    messages().vider();
    p.bExAppliquer->click();
    // No message at all: the stored duplicate, the empty label and the element without a reference
    // are left unchanged, so apply asks nothing about them.
    QVERIFY2(messages().messages.isEmpty(), qPrintable(messages().textes().value(0)));
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY(!p.bExAppliquer->isEnabled());
    QCOMPARE(passerelles(), attendu);
    QCOMPARE(texte(QStringLiteral("libelle"), QStringLiteral("REF_NOMENCLATURE"),
                   QStringLiteral("code_nomcl = 8801 AND code_element = ''"), {}),
             elementAvant);
    if (changement == QLatin1String("raccourci"))
        QCOMPARE(
            compter(QStringLiteral("OPT_RACCOURCI"), QStringLiteral("libelle = 'Raccourci essai'")),
            1);
}

// A gateway that patients' identifiers use: the question says how many; "Oui" deletes it at
// apply and the identifiers keep their rows.
void TestOptPasserelle::suppressionUtilisee() {
    if (!ouvrirBase())
        return;
    const int code =
        cnx().lookupInt(QStringLiteral("code_interface"), QStringLiteral("OPT_INTERFACE"),
                        QStringLiteral("mnemonique = 'EMED'"));
    cnx().Execute(QStringLiteral("DELETE FROM SIG_INTERFACE"), false);
    for (int i = 1; i <= 3; ++i)
        cnx().Execute(QStringLiteral("INSERT INTO SIG_INTERFACE (code_sig_interface, code_patient, "
                                     "code_interface, identifiant) VALUES (:c, :p, :i, 'X')"),
                      false,
                      {{QStringLiteral("c"), 9000 + i},
                       {QStringLiteral("p"), i},
                       {QStringLiteral("i"), code}});
    TfOptPasserelle& p = *ouvrirPage();
    selectionner(p, QStringLiteral("Logiciel de radiologie eMed"));
    const QString question = QStringLiteral(
        "Voulez-vous réellement supprimer cette passerelle ?\r\nLogiciel de radiologie eMed"
        "\r\nElle est utilisée par 3 identifiants de patients, qui seront conservés.");
    // "Non" leaves the gateway in the selector and apply disabled.
    messages().reponses.enqueue(MsgResultat::Non);
    p.bInterfaceSuppr->click();
    QCOMPARE(messages().textes(), QStringList{question});
    QCOMPARE(messages().messages.first().boutonDefaut, 1);
    QVERIFY(libellesSelecteur(p).contains(QStringLiteral("Logiciel de radiologie eMed")));
    QVERIFY(!p.bExAppliquer->isEnabled());
    messages().vider();
    messages().reponses.enqueue(MsgResultat::Oui);
    p.bInterfaceSuppr->click();
    QCOMPARE(messages().textes(), QStringList{question});
    QVERIFY(!libellesSelecteur(p).contains(QStringLiteral("Logiciel de radiologie eMed")));
    // Closing writes the pending delete: the demo's five gateways drop to four.
    p.bExClose->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE")), 4);
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE"), QStringLiteral("mnemonique = 'EMED'")), 0);
    QStringList identifiants;
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx().OpenRecordSet(
        QStringLiteral("SELECT * FROM SIG_INTERFACE ORDER BY code_sig_interface"), rs));
    for (; !rs->Eof(); rs->Next())
        identifiants << QStringLiteral("%1|%2|%3|%4")
                            .arg(rs->AsString(QStringLiteral("code_sig_interface")),
                                 rs->AsString(QStringLiteral("code_patient")),
                                 rs->AsString(QStringLiteral("code_interface")),
                                 rs->AsString(QStringLiteral("identifiant")));
    QCOMPARE(identifiants, (QStringList{QStringLiteral("9001|1|%1|X").arg(code),
                                        QStringLiteral("9002|2|%1|X").arg(code),
                                        QStringLiteral("9003|3|%1|X").arg(code)}));
}

// A gateway no identifier uses. "Non" keeps all five entries. "Oui" removes it from the selector,
// goes back to the first entry and enables apply, but the row stays until apply.
void TestOptPasserelle::suppressionLibre() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    selectionner(p, QStringLiteral("Référence interne"));
    messages().reponses.enqueue(MsgResultat::Non);
    p.bInterfaceSuppr->click();
    QCOMPARE(p.cbSelectInterface->count(), 5);
    messages().reponses.enqueue(MsgResultat::Oui);
    p.bInterfaceSuppr->click();
    QCOMPARE(p.cbSelectInterface->count(), 4);
    QCOMPARE(p.cbSelectInterface->currentIndex(), 0);
    QVERIFY(p.bExAppliquer->isEnabled());
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE")), 5);
    p.bExAppliquer->click();
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE")), 4);
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE"), QStringLiteral("mnemonique = 'REF'")), 0);
    QVERIFY(messages().erreurs.isEmpty());
}

// Editing an element's label shows in its list row once another element is chosen.
void TestOptPasserelle::elements() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    selectionner(p, QStringLiteral("Sigems - Clinique du Parc"));
    p.pcInterface->setCurrentIndex(1);
    // Editing a label, then selecting another element, refreshes the first row.
    p.lvNomenclature->setCurrentItem(p.lvNomenclature->topLevelItem(0));
    QCOMPARE(p.zNomclLibelle->text(), QStringLiteral("Masculin"));
    p.zNomclLibelle->selectAll();
    QTest::keyClicks(p.zNomclLibelle, QStringLiteral("Homme"));
    p.lvNomenclature->setCurrentItem(p.lvNomenclature->topLevelItem(1));
    QCOMPARE(p.lvNomenclature->topLevelItem(0)->text(2), QStringLiteral("Homme"));
    QCOMPARE(p.zNomclLibelle->text(), QStringLiteral("Féminin"));

    // A new element without a reference: a question at apply; "Non" writes nothing.
    p.bAjouterNomcl->click();
    QCOMPARE(p.lvNomenclature->topLevelItemCount(), 5);
    QCOMPARE(p.zNomclLibelle->text(), QStringLiteral("nouvel élément"));
    QCOMPARE(p.cbNomcl->currentText(), QStringLiteral("nouveau"));
    QStringList choix;
    for (int i = 0; i < p.cbNomcl->count(); ++i)
        choix << p.cbNomcl->itemText(i);
    QCOMPARE(choix, (QStringList{QStringLiteral("SEXE"), QStringLiteral("SERVICE"),
                                 QStringLiteral("nouveau")}));
    messages().vider();
    // "Non" refuses the whole apply: neither the new element nor the earlier rename to "Homme"
    // reaches the table.
    messages().reponses.enqueue(MsgResultat::Non);
    p.bExAppliquer->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("L'élément de nomenclature \u00ab nouvel élément \u00bb "
                                        "n'a pas de référence.\r\nAppliquer quand même ?")});
    QCOMPARE(compter(QStringLiteral("REF_NOMENCLATURE"), QStringLiteral("libelle = 'Homme'")), 0);
    // With a reference typed, apply asks nothing and writes both the rename and the new element.
    QTest::keyClicks(p.zNomclReference, QStringLiteral("X1"));
    p.bExAppliquer->click();
    QCOMPARE(compter(QStringLiteral("REF_NOMENCLATURE"), QStringLiteral("libelle = 'Homme'")), 1);
    QCOMPARE(compter(QStringLiteral("REF_NOMENCLATURE"),
                     QStringLiteral("code_element = 'X1' AND nomenclature = 'nouveau'")),
             1);

    // Deleting a stored element.
    selectionner(p, QStringLiteral("Sigems - Clinique du Parc"));
    p.bSupprimerNomcl->click();
    QCOMPARE(messages().textes().last(),
             QStringLiteral("Vous devez d'abord sélectionner l'élément à supprimer"));
    p.lvNomenclature->setCurrentItem(p.lvNomenclature->topLevelItem(0));
    p.bSupprimerNomcl->click();
    QVERIFY(p.bExAppliquer->isEnabled());
    p.bExAppliquer->click();
    QCOMPARE(compter(QStringLiteral("REF_NOMENCLATURE"), QStringLiteral("libelle = 'Homme'")), 0);
    QVERIFY(messages().erreurs.isEmpty());
}

// A gateway without elements: the detail fields take nothing, as what is typed there would be
// lost; an element chosen makes them available again.
void TestOptPasserelle::detailsSansElement() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    p.pcInterface->setCurrentIndex(1);
    selectionner(p, QStringLiteral("Logiciel de radiologie eMed"));
    QCOMPARE(p.lvNomenclature->topLevelItemCount(), 0);
    const QList<QWidget*> details = {p.cbNomcl, p.cbNomclNature, p.zNomclReference, p.zNomclLibelle,
                                     p.zNomclValeur};
    for (QWidget* w : details)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QTest::keyClicks(p.zNomclLibelle, QStringLiteral("Perdu"));
    QVERIFY(p.zNomclLibelle->text().isEmpty());
    QVERIFY(!p.bExAppliquer->isEnabled());

    // Choosing a gateway that has elements does not choose an element; the fields wait until one
    // is made current.
    selectionner(p, QStringLiteral("Sigems - Clinique du Parc"));
    for (QWidget* w : details)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    p.lvNomenclature->setCurrentItem(p.lvNomenclature->topLevelItem(0));
    for (QWidget* w : details)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(p.zNomclLibelle->text(), QStringLiteral("Masculin"));
}

// The list shows each order padded to five digits and sorted as text, and the first entry opens in
// the editor.
void TestOptPasserelle::raccourcisListeEtOrdre() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    p.pcPasserelle->setCurrentIndex(1);
    QStringList tri;
    for (int i = 0; i < p.lstRaccourcis->count(); ++i)
        tri << p.lstRaccourcis->item(i)->text();
    QCOMPARE(tri, (QStringList{"00010", "00020", "00030", "00040", "00050"}));
    QCOMPARE(p.TxtRaccourciLibelle->text(),
             QStringLiteral("Espace professionnel de l'Assurance Maladie"));

    // Not a number: refused with a message, nothing changes.
    choisirRaccourci(p, QStringLiteral("Calculatrice"));
    p.TxtRaccourciOrdre->setText(QStringLiteral("7a"));
    QTest::keyClick(p.TxtRaccourciOrdre, Qt::Key_Return);
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral(
                 "L'ordre doit être un nombre entier : \u00ab 7a \u00bb n'en est pas un.")});
    QCOMPARE(p.TxtRaccourciOrdre->text(), QStringLiteral("40"));
    QVERIFY(!p.bExAppliquer->isEnabled());

    // 7 sorts before 10; more than five digits are not cut.
    p.TxtRaccourciOrdre->setText(QStringLiteral("7"));
    QTest::keyClick(p.TxtRaccourciOrdre, Qt::Key_Enter);
    QCOMPARE(p.lstRaccourcis->item(0)->text(), QStringLiteral("00007"));
    QCOMPARE(p.TxtRaccourciLibelle->text(), QStringLiteral("Calculatrice"));
    choisirRaccourci(p, QStringLiteral("Base de données médicamenteuse"));
    // "123456" keeps all six digits and sorts last, since '1' comes after '0' as text.
    p.TxtRaccourciOrdre->setText(QStringLiteral("123456"));
    QTest::keyClick(p.TxtRaccourciOrdre, Qt::Key_Return);
    QCOMPARE(p.lstRaccourcis->item(p.lstRaccourcis->count() - 1)->text(), QStringLiteral("123456"));
    p.bExAppliquer->click();
    QCOMPARE(cnx().lookupInt(QStringLiteral("ordre"), QStringLiteral("OPT_RACCOURCI"),
                             QStringLiteral("mnemonique = 'Calc'")),
             7);
    QCOMPARE(cnx().lookupInt(QStringLiteral("ordre"), QStringLiteral("OPT_RACCOURCI"),
                             QStringLiteral("mnemonique = 'Vidal'")),
             123456);
}

// What the user types is stored as typed: a path with quotes and blanks is never started.
void TestOptPasserelle::raccourciNouveauEtSaisie() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    p.pcPasserelle->setCurrentIndex(1);
    p.actionRaccourciNew->trigger();
    QCOMPARE(p.lstRaccourcis->currentItem()->text(), QString());
    QCOMPARE(p.lstRaccourcis->currentRow(), 0);
    QCOMPARE(p.TxtRaccourciLibelle->text(), QStringLiteral("Nouveau raccourci"));
    QCOMPARE(p.TxtRaccourciOrdre->text(), QStringLiteral("100"));
    QCOMPARE(p.cbRaccourciImage->currentIndex(), 2);
    const QString chemin = QStringLiteral("\"C:\\Program Files\\Mon outil\\outil.exe\" & del *.*");
    const QString params = QStringLiteral("-x \"a b\" '$(id)'");
    p.TxtRaccourciChemin->setFocus();
    QTest::keyClicks(p.TxtRaccourciChemin, chemin);
    p.TxtRaccourciParams->setPlainText(params);
    p.chkRaccourciListe->click();
    p.bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    // The new shortcut is found by the mnemonic "raccourci", which the page gives it.
    const TParametres m = {{QStringLiteral("m"), QStringLiteral("raccourci")}};
    QCOMPARE(texte(QStringLiteral("chemin"), QStringLiteral("OPT_RACCOURCI"),
                   QStringLiteral("mnemonique = :m"), m),
             chemin);
    QCOMPARE(texte(QStringLiteral("params"), QStringLiteral("OPT_RACCOURCI"),
                   QStringLiteral("mnemonique = :m"), m),
             params);
    QCOMPARE(texte(QStringLiteral("groups"), QStringLiteral("OPT_RACCOURCI"),
                   QStringLiteral("mnemonique = :m"), m),
             QStringLiteral("*"));
    // One click on the unchecked "liste" box stores `actifListe` as 1.
    QCOMPARE(cnx().lookupInt(QStringLiteral("actifListe"), QStringLiteral("OPT_RACCOURCI"),
                             QStringLiteral("mnemonique = :m"), m),
             1);
    QVERIFY(m_doubles->shell.lancements.isEmpty());
    QVERIFY(m_doubles->shell.documentsOuverts.isEmpty());
    // Parameters on several lines are stored with CR LF, as the other program reads them.
    choisirRaccourci(p, QStringLiteral("Nouveau raccourci"));
    QCOMPARE(p.TxtRaccourciParams->toPlainText(), params);
    p.TxtRaccourciParams->setPlainText(QStringLiteral("-x\n-y"));
    p.bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(texte(QStringLiteral("params"), QStringLiteral("OPT_RACCOURCI"),
                   QStringLiteral("mnemonique = :m"), m),
             QStringLiteral("-x\r\n-y"));
    choisirRaccourci(p, QStringLiteral("Nouveau raccourci"));
    QCOMPARE(p.TxtRaccourciParams->toPlainText(), QStringLiteral("-x\n-y"));
}

// A new shortcut deleted after the confirmation leaves the five stored ones, and apply writes
// nothing.
void TestOptPasserelle::raccourciNouveauSupprime() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    p.pcPasserelle->setCurrentIndex(1);
    p.actionRaccourciNew->trigger();
    messages().reponses.enqueue(MsgResultat::Oui);
    p.actionRaccourciDelete->trigger();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Confirmez-vous la suppression du raccourci ? ")});
    QCOMPARE(p.lstRaccourcis->count(), 5);
    p.bExAppliquer->click();
    QCOMPARE(compter(QStringLiteral("OPT_RACCOURCI")), 5);
    // A stored one goes at apply.
    choisirRaccourci(p, QStringLiteral("Calculatrice"));
    messages().reponses.enqueue(MsgResultat::Oui);
    p.actionRaccourciDelete->trigger();
    QCOMPARE(compter(QStringLiteral("OPT_RACCOURCI")), 5);
    p.bExAppliquer->click();
    QCOMPARE(compter(QStringLiteral("OPT_RACCOURCI")), 4);
    QCOMPARE(compter(QStringLiteral("OPT_RACCOURCI"), QStringLiteral("mnemonique = 'Calc'")), 0);
}

// Workstation names: masks with accents are kept; a comma is refused and the row comes back.
void TestOptPasserelle::ordinateurs() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle& p = *ouvrirPage();
    choisirRaccourci(p, QStringLiteral("Calculatrice"));
    QCOMPARE(p.lvRaccourciComputers->count(), 2);
    QCOMPARE(p.lvRaccourciComputers->item(0)->text(), QStringLiteral("SECRETARIAT*"));
    p.BtRaccourciComputerAdd->click();
    QListWidgetItem* ligne = p.lvRaccourciComputers->item(2);
    QCOMPARE(ligne->text(), QStringLiteral("Ordinateur"));
    // Setting the row's text runs the page's check: a comma is refused with a message, and the row
    // goes back to "Ordinateur".
    ligne->setText(QStringLiteral("CAB,3"));
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Le nom de l'ordinateur ne peut pas contenir de virgule "
                                        ": \u00ab CAB,3 \u00bb.")});
    QCOMPARE(ligne->text(), QStringLiteral("Ordinateur"));
    ligne->setText(QStringLiteral("SÉCRÉ*-?"));
    QVERIFY(p.bExAppliquer->isEnabled());
    p.bExAppliquer->click();
    const TParametres m = {{QStringLiteral("m"), QStringLiteral("Calc")}};
    // The names are stored with a comma before, between and after them. "CAB,3" never reached the
    // list, and the accented mask is kept.
    QCOMPARE(texte(QStringLiteral("computername"), QStringLiteral("OPT_RACCOURCI"),
                   QStringLiteral("mnemonique = :m"), m),
             QStringLiteral(",SECRETARIAT*,CAB?,SÉCRÉ*-?,"));

    // The group list emptied: every group.
    choisirRaccourci(p, QStringLiteral("Espace professionnel de l'Assurance Maladie"));
    QCOMPARE(p.lvRaccourciGroups->count(), 1);
    QCOMPARE(p.lvRaccourciGroups->item(0)->text(), QStringLiteral("Médecins"));
    p.lvRaccourciGroups->setCurrentRow(0);
    messages().vider();
    messages().reponses.enqueue(MsgResultat::Oui);
    p.BtRaccourciGroupDel->click();
    QCOMPARE(messages().textes(), QStringList{QStringLiteral("Confirmez-vous la suppression ? ")});
    p.bExAppliquer->click();
    QCOMPARE(texte(QStringLiteral("groups"), QStringLiteral("OPT_RACCOURCI"),
                   QStringLiteral("mnemonique = 'Ameli Pro'"), {}),
             QStringLiteral("*"));

    // Two groups from the menu: ",a,b,".
    choisirRaccourci(p, QStringLiteral("Calculatrice"));
    // Each menu action adds one group. The stored text is built from the groups' ids kept in
    // `Qt::UserRole`, not from their names.
    const QList<QAction*> groupes = p.BtRaccourciGroupAdd->menu()->actions();
    QVERIFY(groupes.size() >= 2);
    groupes.at(0)->trigger();
    groupes.at(1)->trigger();
    QCOMPARE(p.lvRaccourciGroups->count(), 2);
    const QString attendu = QStringLiteral(",%1,%2,")
                                .arg(p.lvRaccourciGroups->item(0)->data(Qt::UserRole).toInt())
                                .arg(p.lvRaccourciGroups->item(1)->data(Qt::UserRole).toInt());
    p.bExAppliquer->click();
    QCOMPARE(texte(QStringLiteral("groups"), QStringLiteral("OPT_RACCOURCI"),
                   QStringLiteral("mnemonique = :m"), m),
             attendu);
}

// The three screens as one user would see them on one workstation, from the page's lists:
// nothing is written.
void TestOptPasserelle::panneauTest() {
    if (!ouvrirBase())
        return;
    m_doubles->shell.nomOrdinateurValeur = QStringLiteral("ACCUEIL");
    TfOptPasserelle& p = *ouvrirPage();
    QCOMPARE(p.TxtRaccourciTestComputer->text(), QStringLiteral("ACCUEIL"));
    // A change not applied is previewed: the calculator offered on the login screen too.
    choisirRaccourci(p, QStringLiteral("Calculatrice"));
    // The login box is ticked but not applied; the panel still shows the calculator at login, and
    // the table keeps `actifLogin` 0.
    p.chkRaccourciLogin->click();
    p.actionRaccourciTest->trigger();
    QVERIFY(p.pnlRaccourciTest->isVisible());
    QVERIFY(!p.lstRaccourcis->isEnabled());
    QVERIFY(!p.pnlRaccourciEditeur->isEnabled());
    // A user of the doctors' group who is among the users of the letter assistant.
    QAction* utilisateur = nullptr;
    // Takes the first user of the first non-empty group whose name contains "édecin".
    for (QAction* groupe : p.BtRaccourciTestUser->menu()->actions())
        if (groupe->menu() && !groupe->menu()->actions().isEmpty() && !utilisateur &&
            groupe->text().contains(QStringLiteral("édecin")))
            utilisateur = groupe->menu()->actions().first();
    QVERIFY(utilisateur);
    utilisateur->trigger();
    QCOMPARE(p.BtRaccourciTestUser->text(), utilisateur->text());
    const auto entrees = [](QToolButton* b) {
        QStringList l;
        for (QAction* a : b->menu()->actions())
            l << a->text();
        return l;
    };
    // The menus list each shortcut by mnemonic with two leading spaces, and the button shows the
    // chosen one without them.
    QCOMPARE(entrees(p.cbTestLogin), QStringList{QStringLiteral("  Agenda")});
    QCOMPARE(p.cbTestLogin->text(), QStringLiteral("Agenda"));
    QCOMPARE(entrees(p.cbTestListe),
             (QStringList{QStringLiteral("  Ameli Pro"), QStringLiteral("  Agenda")}));
    // "cab1" matches the stored mask "CAB?" when case is ignored, so the calculator joins the
    // login screen.
    p.TxtRaccourciTestComputer->setText(QStringLiteral("cab1"));
    QCOMPARE(entrees(p.cbTestLogin),
             (QStringList{QStringLiteral("  Agenda"), QStringLiteral("  Calc")}));
    QVERIFY(entrees(p.cbTestDossier).contains(QStringLiteral("  Calc")));
    QCOMPARE(p.cbTestDossier->text(), QStringLiteral("Ameli Pro"));
    QCOMPARE(cnx().lookupInt(QStringLiteral("actifLogin"), QStringLiteral("OPT_RACCOURCI"),
                             QStringLiteral("mnemonique = 'Calc'")),
             0);
    p.BtRaccourciTestClose->click();
    QVERIFY(p.pnlRaccourciTest->isHidden());
    QVERIFY(p.lstRaccourcis->isEnabled());
    QVERIFY(messages().erreurs.isEmpty());
}

// The program folder is a temporary folder. With the assistant missing, a message names that
// folder and nothing is launched. Once an empty file of that name exists, one launch follows with
// a single argument beginning "-hwnd=".
void TestOptPasserelle::assistantParametres() {
    if (!ouvrirBase())
        return;
    QTemporaryDir dossier;
    m_doubles->shell.dossierApplicationValeur = dossier.path();
    TfOptPasserelle& p = *ouvrirPage();
    choisirRaccourci(p, QStringLiteral("Calculatrice"));
    p.BtRaccourciParam->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("L'assistant de paramétrage (ZedUvurid.exe) est "
                                        "introuvable dans le dossier du programme :\r\n") +
                         dossier.path()});
    QVERIFY(m_doubles->shell.lancements.isEmpty());
    QFile f(dossier.path() + QStringLiteral("/ZedUvurid.exe"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    p.BtRaccourciParam->click();
    QCOMPARE(m_doubles->shell.lancements.size(), 1);
    QCOMPARE(m_doubles->shell.lancements.first().programme, f.fileName());
    QCOMPARE(m_doubles->shell.lancements.first().arguments.size(), 1);
    QVERIFY(
        m_doubles->shell.lancements.first().arguments.first().startsWith(QStringLiteral("-hwnd=")));

    // The path assistant puts the chosen file in the path field.
    p.choisirProgramme = [](QWidget*) { return QStringLiteral("/opt/outils/mon outil"); };
    p.BtRaccourciChemin->click();
    QCOMPARE(p.TxtRaccourciChemin->text(), QStringLiteral("/opt/outils/mon outil"));
    QVERIFY(p.bExAppliquer->isEnabled());
}

// Installed, the assistant is a vendor's program: taken from the installation's folder for
// them, never from the system's bin folder beside the executable.
void TestOptPasserelle::assistantParametresInstalle() {
    if (!ouvrirBase())
        return;
    // A temporary root holds "usr/bin" for the executable and the installation folders beside it.
    QTemporaryDir racine;
    const QDir r(racine.path());
    for (const char* dossier : {"usr/bin", "usr/lib/tavadmin", "usr/share/tavadmin"})
        QVERIFY(r.mkpath(QLatin1String(dossier)));
    m_doubles->shell.dossierApplicationValeur = r.filePath(QStringLiteral("usr/bin"));
    QFile aCote(r.filePath(QStringLiteral("usr/bin/ZedUvurid.exe")));
    QVERIFY(aCote.open(QIODevice::WriteOnly));
    aCote.close();
    TfOptPasserelle& p = *ouvrirPage();
    choisirRaccourci(p, QStringLiteral("Calculatrice"));
    p.BtRaccourciParam->click();
    // Although a file of that name sits in "usr/bin", the message names "usr/lib/tavadmin" and
    // nothing is launched.
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("L'assistant de paramétrage (ZedUvurid.exe) est "
                                        "introuvable dans le dossier du programme :\r\n") +
                         r.filePath(QStringLiteral("usr/lib/tavadmin"))});
    QVERIFY(m_doubles->shell.lancements.isEmpty());
    QFile f(r.filePath(QStringLiteral("usr/lib/tavadmin/ZedUvurid.exe")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    p.BtRaccourciParam->click();
    QCOMPARE(m_doubles->shell.lancements.size(), 1);
    QCOMPARE(m_doubles->shell.lancements.first().programme, f.fileName());
}

// The frame's contract on the second tab: "&Annuler" answered "Non" keeps the stored values,
// "&Fermer" writes them.
void TestOptPasserelle::contratRaccourcis() {
    if (!ouvrirBase())
        return;
    TfOptPasserelle* p = ouvrirPage();
    choisirRaccourci(*p, QStringLiteral("Calculatrice"));
    QVERIFY(!p->bExAppliquer->isEnabled());
    QTest::keyClicks(p->TxtRaccourciMnemonique, QStringLiteral("ulette"));
    QVERIFY(p->bExAppliquer->isEnabled());
    messages().reponses.enqueue(MsgResultat::Non);
    p->bExCancel->click();
    // `QTRY_VERIFY` processes events until the page has deleted itself and the QPointer is null.
    QTRY_VERIFY(!m_page);
    QCOMPARE(compter(QStringLiteral("OPT_RACCOURCI"), QStringLiteral("mnemonique = 'Calc'")), 1);
    p = ouvrirPage();
    choisirRaccourci(*p, QStringLiteral("Calculatrice"));
    QCOMPARE(p->TxtRaccourciMnemonique->text(), QStringLiteral("Calc"));
    QTest::keyClicks(p->TxtRaccourciMnemonique, QStringLiteral("ulette"));
    // Closing applies first, so the table holds "Calculette", and the reopened page shows it with
    // apply disabled.
    p->bExClose->click();
    QTRY_VERIFY(!m_page);
    QCOMPARE(compter(QStringLiteral("OPT_RACCOURCI"), QStringLiteral("mnemonique = 'Calculette'")),
             1);
    p = ouvrirPage();
    choisirRaccourci(*p, QStringLiteral("Calculatrice"));
    QCOMPARE(p->TxtRaccourciMnemonique->text(), QStringLiteral("Calculette"));
    QVERIFY(!p->bExAppliquer->isEnabled());
    QVERIFY(messages().erreurs.isEmpty());
}

// A kind the box cannot show: no kind, no element shown; apply keeps it as stored.
void TestOptPasserelle::typeInconnu() {
    if (!ouvrirBase())
        return;
    cnx().Execute(QStringLiteral("UPDATE OPT_INTERFACE SET type_interface = 12 WHERE mnemonique = "
                                 "'SIGEMS'"),
                  false);
    TfOptPasserelle& p = *ouvrirPage();
    selectionner(p, QStringLiteral("Sigems - Clinique du Parc"));
    QCOMPARE(p.cbInterfaceType->currentIndex(), -1);
    QCOMPARE(p.lvNomenclature->topLevelItemCount(), 0);
    QVERIFY(!p.bExAppliquer->isEnabled());
    p.bExClose->click();
    QCOMPARE(cnx().lookupInt(QStringLiteral("type_interface"), QStringLiteral("OPT_INTERFACE"),
                             QStringLiteral("mnemonique = 'SIGEMS'")),
             12);
    QVERIFY(messages().erreurs.isEmpty());
}

// An older database without the shortcuts' table: an empty list, no shortcut to create, and the
// gateways are still written.
void TestOptPasserelle::sansTableRaccourcis() {
    if (!ouvrirBase())
        return;
    cnx().Execute(QStringLiteral("DROP TABLE OPT_RACCOURCI"), false);
    TfOptPasserelle& p = *ouvrirPage();
    p.pcPasserelle->setCurrentIndex(1);
    QCOMPARE(p.lstRaccourcis->count(), 0);
    p.actionRaccourciNew->trigger();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("La table des raccourcis (OPT_RACCOURCI) est absente de "
                                        "cette base : aucun raccourci ne peut y être créé.")});
    QCOMPARE(p.lstRaccourcis->count(), 0);
    p.pcPasserelle->setCurrentIndex(0);
    // "2" is typed after the first gateway's mnemonic "BIOPARC", and apply stores "BIOPARC2" with
    // no error.
    QTest::keyClicks(p.zInterfaceMnemonique, QStringLiteral("2"));
    p.bExAppliquer->click();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QCOMPARE(compter(QStringLiteral("OPT_INTERFACE"), QStringLiteral("mnemonique = 'BIOPARC2'")),
             1);
}

// The shortcut editor: Tab goes through its fields in the order of the layout, top to bottom
// and left to right.
void TestOptPasserelle::ordreTabulationRaccourci() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_ctx = TContexteTest::surNouvelleBase(QStringLiteral("firebird-embarque"));
    QVERIFY(m_ctx && ChargerCabinetDemo(cnx()) && OuvrirSessionDemo(m_ctx->contexte()));
    TfOptPasserelle& p = *ouvrirPage();
    p.pcPasserelle->setCurrentIndex(1);
    QWidget* editeur = p.TxtRaccourciCode->parentWidget();
    QStringList ordre;
    QWidget* w = p.TxtRaccourciCode;
    // Walks the focus chain once around, back to `TxtRaccourciCode`. It keeps only named widgets
    // inside the editor that take Tab focus, which leaves out the layout's unnamed helpers and the
    // fields elsewhere on the page.
    do {
        if (editeur->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
            !w->objectName().isEmpty())
            ordre << w->objectName();
        w = w->nextInFocusChain();
    } while (w != p.TxtRaccourciCode);
    QCOMPARE(ordre, (QStringList{"TxtRaccourciCode", "TxtRaccourciOrdre", "cbRaccourciImage",
                                 "TxtRaccourciLibelle", "TxtRaccourciMnemonique",
                                 "TxtRaccourciChemin", "BtRaccourciChemin", "TxtRaccourciParams",
                                 "BtRaccourciParam", "chkRaccourciWait", "chkRaccourciReduce",
                                 "chkRaccourciLogin", "chkRaccourciListe", "chkRaccourciDossier"}));
}

QTEST_MAIN(TestOptPasserelle)
#include "tst_optpasserelle.moc"
