/*
 * Qt Test cases for the error, text-input and item-choice dialogs, first driven directly and then
 * through TServiceMessagesQt, the message service that opens them modally. Each test gets a fresh
 * TServiceMessagesScripte, whose recorded messages the direct tests read back, and a cleared stop
 * request. The service tests install the Qt service and use quandModal to schedule a callback that
 * inspects and closes the modal window once its event loop runs. They then make the blocking call
 * and put the scripted service back before comparing anything.
 */
#include "core/Application.h"
#include "core/CAppNames.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/ErrorMessageBox.h"
#include "ui/ServiceMessagesQt.h"
#include "ui/WrkInputText.h"
#include "ui/WrkSelectItem.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// Lets QFETCH and QTest::addColumn carry QMessageBox::Icon values in the message table.
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {
// Runs an action on the modal window as soon as it is shown.
// Runs an action on the modal window as soon as it is shown (gives up after a few seconds).
void quandModal(std::function<void(QWidget*)> action, int essais = 500) {
    // Polls every 10 ms from the event loop. With 500 retries that makes 501 checks, about five
    // seconds, after which the action is dropped silently. The action is copied into each new
    // timer.
    QTimer::singleShot(10, [action, essais] {
        // The blocking dialog call runs its own loop, so the timer fires inside it and finds the
        // dialog as the active modal widget.
        QWidget* w = QApplication::activeModalWidget();
        if (w)
            action(w);
        else if (essais > 0)
            quandModal(action, essais - 1);
    });
}

// What serviceQtMessage saw on the message box, kept for comparison after the box has closed.
struct BoiteVue {
    QString titre, texte, defaut;
    QStringList boutons;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
};
} // namespace

class TestDialogues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fenetreErreur_data();
    void fenetreErreur();
    void fenetreErreurCopie();
    void fenetreErreurRtfMiseEnForme();
    void fenetreErreurFermer_data();
    void fenetreErreurFermer();

    void saisieVideRefusee_data();
    void saisieVideRefusee();
    void saisieEntreeValide_data();
    void saisieEntreeValide();
    void saisieAnnulee();
    void saisieSansAnnuler();

    void choixSansSelection();
    void choixAvecSelection();
    void choixAnnule();

    void serviceQtMessage_data();
    void serviceQtMessage();
    void serviceQtRetablitLeCurseur();
    void serviceQtErreur();
    void serviceQtSaisie();
    void serviceQtChoix();

private:
    // The scripted service. The direct dialog tests read from it the messages the dialogs raise,
    // and the service tests reinstall it after each Qt call.
    std::unique_ptr<TServiceMessagesScripte> m_messages;
};

void TestDialogues::init() {
    m_messages = std::make_unique<TServiceMessagesScripte>();
    // Clears any stop request so that arretDemande reflects only the current test.
    Application::reinitialiserArret();
}

void TestDialogues::cleanup() {
    m_messages.reset();
    Application::reinitialiserArret();
    // A stop request queues an exit of the message loop; outside a running loop that exit would
    // make every later dialog return at once. Let it end a loop of its own.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

void TestDialogues::fenetreErreur_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("critique");
    QTest::addColumn<QString>("affiche");
    // The same CR LF text serves the plain and critical rows; the display shows it with a bare LF.
    const QString texte = QStringLiteral(
        "Une erreur est survenue dans à l'emplacement <TCMedecin.Sauver>\r\nDétails : refus");
    QTest::newRow("texte")
        << texte << false
        << QStringLiteral(
               "Une erreur est survenue dans à l'emplacement <TCMedecin.Sauver>\nDétails : refus");
    QTest::newRow("critique")
        << texte << true
        << QStringLiteral(
               "Une erreur est survenue dans à l'emplacement <TCMedecin.Sauver>\nDétails : refus");
    // An RTF message is shown as its rendered text, here "Erreur grave". Braces without the RTF
    // header, and an HTML-like tag, are shown literally.
    QTest::newRow("rtf") << QStringLiteral("{\\rtf1\\ansi {\\b Erreur} grave\\par}") << false
                         << QStringLiteral("Erreur grave");
    QTest::newRow("accolades sans rtf")
        << QStringLiteral("{pas du rtf} <b>") << false << QStringLiteral("{pas du rtf} <b>");
}

void TestDialogues::fenetreErreur() {
    QFETCH(QString, message);
    QFETCH(bool, critique);
    QFETCH(QString, affiche);
    TfErrorMessageBox f;
    f.DefinirMessage(message, critique);
    QCOMPARE(f.windowTitle(), QStringLiteral("Message d'erreur"));
    QCOMPARE(f.rtfMessage->toPlainText().trimmed(), affiche);
    QVERIFY(f.rtfMessage->isReadOnly());
    QCOMPARE(f.rtfMessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(f.lCritique->text(), QStringLiteral("L'application va être arrêtée !"));
    QVERIFY(f.lCritique->font().bold());
    QCOMPARE(f.lCritique->isVisibleTo(&f), critique);
    QCOMPARE(f.urlCopier->text(), QStringLiteral("Copier le message dans le presse papier"));
    QCOMPARE(f.bClose->text(), QStringLiteral("&Fermer"));
    QVERIFY(f.bClose->isDefault());
    // The children are also looked up by object name, so code that finds them by name keeps
    // working.
    QCOMPARE(f.findChild<QTextEdit*>(QStringLiteral("rtfMessage")), f.rtfMessage);
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("lCritique")), f.lCritique);
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("urlCopier")), f.urlCopier);
    QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("bClose")), f.bClose);
}

// A message in RTF keeps its formatting: the bold word stays bold, the rest does not.
void TestDialogues::fenetreErreurRtfMiseEnForme() {
    TfErrorMessageBox f;
    f.DefinirMessage(QStringLiteral("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}"
                                    "{\\b Erreur} \\cf1 grave\\par}"),
                     false);
    // charFormat gives the format of the character just before the cursor. Position 1 is the "E"
    // of "Erreur". Position 9 is the "r" of "grave" (index 8 of "Erreur grave"), which the colour
    // table's first entry makes red.
    QTextCursor c(f.rtfMessage->document());
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    c.setPosition(9);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
    QCOMPARE(f.rtfMessage->toPlainText().trimmed(), QStringLiteral("Erreur grave"));
}

void TestDialogues::fenetreErreurCopie() {
    // Seeding the clipboard with another text shows that the click wrote it. The copied text has
    // its CR LF turned into LF, and the dialog stays open.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    TfErrorMessageBox f;
    f.DefinirMessage(QStringLiteral("Ligne 1\r\nLigne 2"), false);
    f.show();
    QTest::mouseClick(f.urlCopier, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ligne 1\nLigne 2"));
    QVERIFY(f.isVisible());
}

void TestDialogues::fenetreErreurFermer_data() {
    QTest::addColumn<bool>("critique");
    QTest::addColumn<bool>("parEchap");
    QTest::newRow("ordinaire") << false << false;
    QTest::newRow("critique") << true << false;
    // Escape is tried on the critical form, where the stop request is what changes.
    QTest::newRow("critique, Echap") << true << true;
}

void TestDialogues::fenetreErreurFermer() {
    QFETCH(bool, critique);
    QFETCH(bool, parEchap);
    TfErrorMessageBox f;
    f.DefinirMessage(QStringLiteral("Perte de la connexion."), critique);
    f.show();
    if (parEchap)
        QTest::keyClick(&f, Qt::Key_Escape);
    else
        QTest::mouseClick(f.bClose, Qt::LeftButton);
    QVERIFY(!f.isVisible());
    // Only closing the critical form, by button or by Escape, requests the application stop.
    QCOMPARE(Application::arretDemande(), critique);
}

void TestDialogues::saisieVideRefusee_data() {
    QTest::addColumn<bool>("multiLigne");
    QTest::addColumn<QString>("texte");
    QTest::newRow("vide") << true << QString();
    QTest::newRow("blancs") << true << QStringLiteral("   ");
    QTest::newRow("blancs, une ligne") << false << QStringLiteral("  \t ");
}

void TestDialogues::saisieVideRefusee() {
    QFETCH(bool, multiLigne);
    QFETCH(QString, texte);
    TfWrkInputText d;
    DemandeSaisie demande;
    demande.titre = QStringLiteral("Nouveau groupe");
    demande.invite = QStringLiteral("Nom du groupe :");
    demande.multiLigne = multiLigne;
    d.Preparer(demande);
    d.show();
    d.mmTexte->setPlainText(texte);
    QTest::mouseClick(d.bOk, Qt::LeftButton);
    // The refusal goes through the message service with title TavAdmin and flags 1. The dialog
    // stays open with Resultat still 2.
    QCOMPARE(m_messages->textes(),
             QStringList{QStringLiteral("Vous devez entrez un texte ou annuler !")});
    QCOMPARE(m_messages->messages.first().titre, QStringLiteral("TavAdmin"));
    QCOMPARE(m_messages->messages.first().drapeaux, 1);
    QVERIFY(d.isVisible());
    QCOMPARE(d.Resultat(), 2);
    QCOMPARE(d.windowTitle(), QStringLiteral("Nouveau groupe"));
    QCOMPARE(d.mmInfo->toPlainText(), QStringLiteral("Nom du groupe :"));
    // The text field is 50 pixels high in multi-line mode and 25 otherwise.
    QCOMPARE(d.mmTexte->height(), multiLigne ? 50 : 25);
}

void TestDialogues::saisieEntreeValide_data() {
    QTest::addColumn<bool>("multiLigne");
    QTest::addColumn<bool>("videAutorise");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("une ligne") << false << false << QStringLiteral("Cardiologues");
    QTest::newRow("multi-ligne") << true << false << QStringLiteral("Cardiologues");
    // With videAutorise, an empty text is accepted with no message and Texte returns it as typed.
    QTest::newRow("vide autorisé") << false << true << QString();
}

// Enter accepts the text and never breaks the line.
void TestDialogues::saisieEntreeValide() {
    QFETCH(bool, multiLigne);
    QFETCH(bool, videAutorise);
    QFETCH(QString, attendu);
    TfWrkInputText d;
    DemandeSaisie demande;
    demande.multiLigne = multiLigne;
    demande.videAutorise = videAutorise;
    d.Preparer(demande);
    d.show();
    QTest::keyClicks(d.mmTexte, attendu);
    QTest::keyClick(d.mmTexte, Qt::Key_Return);
    // 1 is the accepted result, against 2 for a refusal or a cancel as in saisieAnnulee.
    QCOMPARE(d.Resultat(), 1);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.Texte(), attendu);
    QVERIFY(m_messages->messages.isEmpty());
}

void TestDialogues::saisieAnnulee() {
    TfWrkInputText d;
    DemandeSaisie demande;
    demande.texteInitial = QStringLiteral("Ancien nom");
    d.Preparer(demande);
    d.show();
    // The initial text is in place as soon as the dialog is prepared and shown.
    QCOMPARE(d.Texte(), QStringLiteral("Ancien nom"));
    QCOMPARE(d.bCancel->text(), QStringLiteral("&Annuler"));
    QTest::mouseClick(d.bCancel, Qt::LeftButton);
    // Cancelling keeps result 2 and hides the dialog.
    QCOMPARE(d.Resultat(), 2);
    QVERIFY(!d.isVisible());
}

void TestDialogues::saisieSansAnnuler() {
    TfWrkInputText d;
    DemandeSaisie demande;
    demande.avecAnnuler = false;
    d.Preparer(demande);
    d.show();
    QVERIFY(!d.bCancel->isVisible());
    // A hidden widget keeps its geometry. The cancel button's right edge therefore still marks the
    // place OK now takes, with one pixel of tolerance.
    QVERIFY(d.bOk->isVisible());
    // "&Ok" takes the place of the hidden button.
    QVERIFY(d.bOk->geometry().right() >= d.bCancel->geometry().right() - 1);
    // Without a cancel button, Escape does not close it.
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.isVisible());
}

void TestDialogues::choixSansSelection() {
    TfWrkSelectItem d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Sélection"));
    QCOMPARE(d.memoLaius->toPlainText(), QStringLiteral("Sélectionnez un élément de la liste"));
    QCOMPARE(d.lvList->headerItem()->text(0), QStringLiteral("libellé"));
    QCOMPARE(d.lvList->columnCount(), 1);
    QCOMPARE(d.lvList->selectionBehavior(), QAbstractItemView::SelectRows);
    d.AjouterElement(QStringLiteral("Examen"));
    d.AjouterElement(QStringLiteral("Conclusion"));
    d.show();
    // The multi-select ListBox stays hidden unless shown explicitly, as choixAnnule does.
    QVERIFY(!d.ListBox->isVisible());
    // OK without a current item reports a message titled TavAdmin and leaves the dialog open with
    // Resultat 2.
    QTest::mouseClick(d.bOk, Qt::LeftButton);
    QCOMPARE(m_messages->textes(),
             QStringList{QStringLiteral("Vous devez sélectionnez un élément.")});
    QCOMPARE(m_messages->messages.first().titre, QStringLiteral("TavAdmin"));
    QVERIFY(d.isVisible());
    QCOMPARE(d.Resultat(), 2);
}

void TestDialogues::choixAvecSelection() {
    TfWrkSelectItem d;
    d.AjouterElement(QStringLiteral("Examen"));
    d.AjouterElement(QStringLiteral("Conclusion"));
    d.show();
    // Row 1 is "Conclusion"; IndexSelectionne counts from zero.
    d.lvList->setCurrentItem(d.lvList->topLevelItem(1));
    QTest::mouseClick(d.bOk, Qt::LeftButton);
    QVERIFY(m_messages->messages.isEmpty());
    QCOMPARE(d.Resultat(), 1);
    QCOMPARE(d.IndexSelectionne(), 1);
    QVERIFY(!d.isVisible());
}

void TestDialogues::choixAnnule() {
    TfWrkSelectItem d;
    d.AjouterElement(QStringLiteral("Examen"));
    d.ListBox->addItems({QStringLiteral("a"), QStringLiteral("b")});
    d.ListBox->show();
    d.show();
    // A visible multi-select list starts with every item selected.
    QCOMPARE(d.ListBox->selectedItems().size(), 2);
    // Cancel gives 2 even with items selected in the list.
    QTest::mouseClick(d.bCancel, Qt::LeftButton);
    QCOMPARE(d.Resultat(), 2);
}

void TestDialogues::serviceQtMessage_data() {
    QTest::addColumn<QString>("titre");
    QTest::addColumn<int>("drapeaux");
    QTest::addColumn<QString>("titreAffiche");
    QTest::addColumn<QStringList>("boutons");
    QTest::addColumn<QString>("defaut");
    QTest::addColumn<QMessageBox::Icon>("icone");
    QTest::addColumn<int>("clic");
    QTest::addColumn<int>("resultat");
    // clic indexes boutons to name the button pressed. resultat is what MessageApp returns for it:
    // in these rows 1 for OK, 6 for &Oui, 7 for &Non and 2 for Annuler.
    const QStringList ok{QStringLiteral("OK")};
    const QStringList ouiNon{QStringLiteral("&Oui"), QStringLiteral("&Non")};
    // The title *APP* is shown as TavAdmin; any other title, such as Fusion, is shown as given.
    const QString app = QStringLiteral("*APP*");
    const QString tav = QStringLiteral("TavAdmin");
    QTest::newRow("1") << app << 1 << tav << ok << QStringLiteral("OK") << QMessageBox::NoIcon << 0
                       << 1;
    QTest::newRow("148 oui") << app << 148 << tav << ouiNon << QStringLiteral("&Oui")
                             << QMessageBox::Warning << 0 << 6;
    // 0x100 is no flag of its own: the first button stays the default.
    QTest::newRow("276 non") << app << 276 << tav << ouiNon << QStringLiteral("&Oui")
                             << QMessageBox::NoIcon << 1 << 7;
    QTest::newRow("2068") << app << 2068 << tav << ouiNon << QStringLiteral("&Oui")
                          << QMessageBox::Question << 1 << 7;
    QTest::newRow("4, autre titre")
        << QStringLiteral("Fusion") << 4 << QStringLiteral("Fusion") << ouiNon
        << QStringLiteral("&Oui") << QMessageBox::NoIcon << 0 << 6;
    QTest::newRow("OK Annuler, erreur")
        << app << (2 | 0x200) << tav << QStringList{QStringLiteral("OK"), QStringLiteral("Annuler")}
        << QStringLiteral("OK") << QMessageBox::Critical << 1 << 2;
    QTest::newRow("Oui Non Annuler, 3e défaut, information")
        << app << (8 | 0x40 | 0x400) << tav
        << QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non"), QStringLiteral("Annuler")}
        << QStringLiteral("Annuler") << QMessageBox::Information << 2 << 2;
}

void TestDialogues::serviceQtMessage() {
    QFETCH(QString, titre);
    QFETCH(int, drapeaux);
    QFETCH(QString, titreAffiche);
    QFETCH(QStringList, boutons);
    QFETCH(QString, defaut);
    QFETCH(QMessageBox::Icon, icone);
    QFETCH(int, clic);
    QFETCH(int, resultat);
    TServiceMessagesQt service;
    DefinirServiceMessages(&service);
    BoiteVue vue;
    const QString aCliquer = boutons[clic];
    // vue is captured by reference and stays alive, because MessageApp blocks until the callback
    // has closed the box.
    quandModal([&vue, aCliquer](QWidget* w) {
        auto* boite = qobject_cast<QMessageBox*>(w);
        // Any other modal window is left open and untouched.
        if (!boite)
            return;
        vue.titre = boite->windowTitle();
        vue.texte = boite->text();
        vue.icone = boite->icon();
        vue.defaut = boite->defaultButton() ? boite->defaultButton()->text() : QString();
        QAbstractButton* cible = nullptr;
        for (QAbstractButton* b : boite->buttons()) {
            vue.boutons.append(b->text());
            if (b->text() == aCliquer)
                cible = b;
        }
        // A button that is not found rejects the box, so MessageApp still returns and the
        // comparisons show the mismatch.
        if (cible)
            cible->click();
        else
            boite->reject();
    });
    const int obtenu =
        MessageApp(nullptr, QStringLiteral("Voulez-vous continuer ?"), titre, drapeaux);
    // Reinstalled before the comparisons. A failing QCOMPARE returns from the test, and the Qt
    // service on the stack would otherwise stay installed after its destruction.
    DefinirServiceMessages(m_messages.get());

    QCOMPARE(obtenu, resultat);
    QCOMPARE(vue.titre, titreAffiche);
    QCOMPARE(vue.texte, QStringLiteral("Voulez-vous continuer ?"));
    QCOMPARE(vue.icone, icone);
    QCOMPARE(vue.defaut, defaut);
    // The order on screen is the style's business: compare the buttons as a set.
    vue.boutons.sort();
    boutons.sort();
    QCOMPARE(vue.boutons, boutons);
}

void TestDialogues::serviceQtRetablitLeCurseur() {
    TServiceMessagesQt service;
    DefinirServiceMessages(&service);
    // Two override cursors are stacked. The checks below expect none left during the box or after
    // it, so the service removes every level and does not restore them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Starts true so that the check fails if the callback never runs.
    bool curseurPendant = true;
    quandModal([&curseurPendant](QWidget* w) {
        curseurPendant = QApplication::overrideCursor() != nullptr;
        if (auto* boite = qobject_cast<QMessageBox*>(w))
            boite->buttons().first()->click();
    });
    MessageApp(nullptr, QStringLiteral("Terminé."), QStringLiteral("*APP*"), 1);
    DefinirServiceMessages(m_messages.get());
    QVERIFY(!curseurPendant);
    QVERIFY(!QApplication::overrideCursor());
}

void TestDialogues::serviceQtErreur() {
    TServiceMessagesQt service;
    DefinirServiceMessages(&service);
    // vu stays empty and critiqueVisible false if the form never appears, so the checks fail then.
    QString vu;
    bool critiqueVisible = false;
    quandModal([&](QWidget* w) {
        auto* f = qobject_cast<TfErrorMessageBox*>(w);
        if (!f)
            return;
        vu = f->rtfMessage->toPlainText();
        critiqueVisible = f->lCritique->isVisible();
        f->bClose->click();
    });
    // true marks the error critical: the form shows the warning, and closing it requests the stop.
    ErreurApp(nullptr, QStringLiteral("Table absente"), QStringLiteral("TCGroupes.Charger"), true);
    DefinirServiceMessages(m_messages.get());
    // The text is the fixed prefix, then the location in angle brackets, a line break and the
    // message.
    QCOMPARE(vu, QStringLiteral("Une erreur est survenue dans à l'emplacement "
                                "<TCGroupes.Charger>\nTable absente"));
    QVERIFY(critiqueVisible);
    QVERIFY(Application::arretDemande());
}

void TestDialogues::serviceQtSaisie() {
    TServiceMessagesQt service;
    DefinirServiceMessages(&service);
    QString titreVu;
    // Starts true so that the check proves the callback saw the cancel button hidden.
    bool annulerVisible = true;
    quandModal([&](QWidget* w) {
        auto* d = qobject_cast<TfWrkInputText*>(w);
        if (!d)
            return;
        titreVu = d->windowTitle();
        annulerVisible = d->bCancel->isVisible();
        d->mmTexte->setPlainText(QStringLiteral("  Pédiatres  "));
        d->bOk->click();
    });
    int resultat = 0;
    QString texte;
    // With false as the last argument the dialog shows no cancel button. The text comes back
    // trimmed: "  Pédiatres  " gives "Pédiatres".
    SaisirTexte(QStringLiteral("Nouveau groupe"), QStringLiteral("Nom :"), resultat, texte, false);
    DefinirServiceMessages(m_messages.get());
    QCOMPARE(resultat, 1);
    QCOMPARE(texte, QStringLiteral("Pédiatres"));
    QCOMPARE(titreVu, QStringLiteral("Nouveau groupe"));
    QVERIFY(!annulerVisible);
}

void TestDialogues::serviceQtChoix() {
    TServiceMessagesQt service;
    DefinirServiceMessages(&service);
    QString laius;
    quandModal([&](QWidget* w) {
        auto* d = qobject_cast<TfWrkSelectItem*>(w);
        if (!d)
            return;
        laius = d->memoLaius->toPlainText();
        // Item 2 is "c", reported as index 2. index starts at -1 so that a value left unwritten
        // shows.
        d->lvList->setCurrentItem(d->lvList->topLevelItem(2));
        d->bOk->click();
    });
    int index = -1;
    const int r =
        ChoisirElement(QStringLiteral("Étapes"), QStringLiteral("Choisissez l'étape"),
                       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, index);
    DefinirServiceMessages(m_messages.get());
    QCOMPARE(r, 1);
    QCOMPARE(index, 2);
    QCOMPARE(laius, QStringLiteral("Choisissez l'étape"));
}

QTEST_MAIN(TestDialogues)
#include "tst_dialogues.moc"
