// Tab in a multi-line field moves to the next field and types nothing, on every settings page of
// the navigation table (opened through the main window's bar, on the demo practice) and in the
// text input dialog: a TAB typed into a memo cannot be seen and would be stored with its text.

#include "app/Main.h"
#include "app/Navigation.h"
#include "core/CConnexion.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/OngletsTest.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/OptGenericForm.h"
#include "ui/WrkInputText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QtTest>

namespace {
QString texte(const QWidget* w) {
    if (auto* s = qobject_cast<const QPlainTextEdit*>(w))
        return s->toPlainText();
    return qobject_cast<const QTextEdit*>(w)->toPlainText();
}

// Tab, then Shift+Tab, in the field: each leaves it and its text as it was. Empty when they do;
// else what went wrong.
QString essayerTabulation(QWidget* champ) {
    const QString avant = texte(champ);
    for (const Qt::Key touche : {Qt::Key_Tab, Qt::Key_Backtab}) {
        champ->setFocus(Qt::TabFocusReason);
        if (!champ->hasFocus())
            return QStringLiteral("le champ ne prend pas le focus");
        QTest::keyClick(champ, touche,
                        touche == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        if (texte(champ) != avant)
            return QStringLiteral("la touche a été tapée dans le champ");
        if (champ->hasFocus())
            return QStringLiteral("le focus est resté dans le champ");
    }
    return QString();
}
} // namespace

class TestTabulation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pages_data();
    void pages();
    void dialogueSaisie();

private:
    std::unique_ptr<TBaseTest> m_base;
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
    QList<TEntreeNavigation> m_table;
};

void TestTabulation::initTestCase() {
    m_base = BasesTest::creer(QStringLiteral("firebird-embarque"));
    QVERIFY(m_base);
    QVERIFY(ChargerCabinetDemo(m_base->connexion()));
    m_table = TableNavigation();
}

void TestTabulation::init() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_ctx = std::make_unique<TContexteTest>(m_base->connexion());
    QVERIFY(OuvrirSessionDemo(m_ctx->contexte()));
    m_ctx->messages().vider();
}

void TestTabulation::cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_doubles.reset();
}

void TestTabulation::cleanupTestCase() {
    m_base.reset();
}

void TestTabulation::pages_data() {
    QTest::addColumn<int>("pageBarre");
    QTest::addColumn<int>("bouton");
    for (const TEntreeNavigation& e : std::as_const(m_table))
        if (e.fabrique)
            QTest::newRow(qPrintable(e.classe)) << e.pageBarre << e.bouton;
}

void TestTabulation::pages() {
    QFETCH(int, pageBarre);
    QFETCH(int, bouton);
    TfMain f(m_ctx->contexte(), &m_table);
    m_ctx->contexte().SuperviseurDeverrouille = true;
    f.tStart->blockSignals(true);
    f.resize(1024, 700);
    f.show();
    f.ActiverNavigation();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.nbMain->setCurrentIndex(pageBarre);
    f.ClicBouton(bouton);
    auto* page = qobject_cast<TfOptGenericForm*>(f.PageAffichee());
    QVERIFY(page);
    QList<QWidget*> champs;
    for (QPlainTextEdit* e : page->findChildren<QPlainTextEdit*>())
        champs << e;
    for (QTextEdit* e : page->findChildren<QTextEdit*>())
        champs << e;
    if (champs.isEmpty())
        QSKIP("La page n'a aucun champ de plusieurs lignes.");
    for (QWidget* champ : std::as_const(champs)) {
        MontrerOnglet(champ);
        // A field that waits for a choice (a box to tick, a row to pick) is tried all the same.
        for (QWidget* w = champ; w && w != page; w = w->parentWidget())
            w->setEnabled(true);
        QVERIFY2(champ->isVisibleTo(page), qPrintable(champ->objectName()));
        const QString echec = essayerTabulation(champ);
        QVERIFY2(echec.isEmpty(), qPrintable(champ->objectName() + QStringLiteral(" : ") + echec));
    }
}

void TestTabulation::dialogueSaisie() {
    TfWrkInputText d;
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.mmTexte->setPlainText(QStringLiteral("ligne 1\nligne 2"));
    const QString echec = essayerTabulation(d.mmTexte);
    QVERIFY2(echec.isEmpty(), qPrintable(echec));
}

QTEST_MAIN(TestTabulation)
#include "tst_tabulation.moc"
