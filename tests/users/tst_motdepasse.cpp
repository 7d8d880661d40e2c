// The password dialogs and their checks: the rules of a new password, the service accounts'
// check loop, the prompts through the scripted, unattended and Qt message services.

#include "core/Messages.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/PasswordDlg.h"
#include "ui/PasswordNew.h"
#include "ui/ServiceMessagesQt.h"
#include "ui/SuperPass.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
const QString kVide = QStringLiteral("Il n'est pas possible d'avoir un mot de passe vide.");
const QString kEspaces =
    QStringLiteral("Un mot de passe ne doit pas commencer ou se terminer par des esspaces ou "
                   "avoir plusieurs espaces consécutifs.");
const QString kDifferentes = QStringLiteral("Les 2 saisies sont différentes !");
const QString kIncorrect = QStringLiteral("Mot de passe incorrect !");

// A user list in memory: (nom, password) in order.
void definirMedecins(TCMedecins& medecins, const QList<QPair<QString, QString>>& comptes) {
    medecins.MarquerVide();
    // Codes are numbered from 1 in the order given: with init's three accounts, Martin gets 1,
    // Superviseur 2 and DOCTOR 3.
    int code = 0;
    for (const auto& [nom, motPasse] : comptes) {
        // Each user is built on the list's own connection, and ownership then passes to the list
        // through Ajouter.
        auto m = std::make_unique<TCMedecin>(medecins.connexion());
        m->code_medecin = ++code;
        m->nom = nom;
        m->mot_passe_medecin = motPasse;
        medecins.Ajouter(std::move(m));
    }
}

// Runs action on the modal dialog of class T once it is shown.
template <class T> void surDialogue(std::function<void(T*)> action) {
    // Polls rather than waiting, because the action can only run once the modal dialog's own event
    // loop has started. The timer fires inside that loop every 10 ms until the active modal widget
    // is a T.
    auto* minuterie = new QTimer;
    minuterie->setInterval(10);
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, action] {
        // qobject_cast gives null while no modal widget is open or while the open one is of
        // another class, so the timer simply ticks again.
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The timer is stopped and handed to deleteLater before the action runs, so the action
        // runs at most once per call and the timer frees itself when control returns to the event
        // loop, not inside its own timeout slot.
        minuterie->stop();
        minuterie->deleteLater();
        action(d);
    });
    minuterie->start();
}
} // namespace

// Each test slot gets a fresh platform double and test context from init, and cleanup drops both,
// so recorded messages, help calls and the user list do not carry from one test into the next.
class TestMotDePasse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void regleNouveauMotDePasse_data();
    void regleNouveauMotDePasse();
    void passwordNewDialogue_data();
    void passwordNewDialogue();
    void passwordNewAnnuler();
    void passwordDlg();
    void longueurMax_data();
    void longueurMax();
    void toucheF1();
    void titreLongElargitLeDialogue();

    void superPassPreparation_data();
    void superPassPreparation();
    void superPassControle_data();
    void superPassControle();
    void superPassModesSansControle_data();
    void superPassModesSansControle();

    void demanderParServiceScripte();
    void demanderModeNouveau();
    void serviceSansSurveillanceAnnule();
    void serviceQt_data();
    void serviceQt();

private:
    // The platform double records the help contexts asked for; toucheF1 reads them and turns its
    // result to false.
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    // These accessors reach through m_ctx, so they are usable only between init and cleanup.
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    // Holds the context, whose user list the tests fill, and the scripted message service, which
    // records the messages the dialogs and checks produce.
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestMotDePasse::init() {
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    m_ctx = std::make_unique<TContexteTest>();
    // Superviseur's password has a space on each side and DOCTOR has none; the supervisor and
    // doctor rows below depend on these exact values.
    definirMedecins(ctx().Medecins(), {{QStringLiteral("Martin"), QStringLiteral("m")},
                                       {QStringLiteral("Superviseur"), QStringLiteral(" Secret ")},
                                       {QStringLiteral("DOCTOR"), QString()}});
}

void TestMotDePasse::cleanup() {
    // The context goes before the platform double, the reverse of the order init builds them.
    m_ctx.reset();
    m_plateforme.reset();
}

// Each row gives the two entries and the message expected back; an empty message means the pair is
// accepted.
void TestMotDePasse::regleNouveauMotDePasse_data() {
    QTest::addColumn<QString>("saisie");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    // Empty, spaces-only and tab-only entries all get the empty-password message, not the spacing
    // one.
    QTest::newRow("vide") << QString() << QString() << kVide;
    QTest::newRow("blancs seuls") << QStringLiteral("   ") << QStringLiteral("   ") << kVide;
    QTest::newRow("tabulation seule") << QStringLiteral("\t") << QStringLiteral("\t") << kVide;
    QTest::newRow("blanc devant") << QStringLiteral(" abc") << QStringLiteral(" abc") << kEspaces;
    QTest::newRow("blanc derrière") << QStringLiteral("abc ") << QStringLiteral("abc ") << kEspaces;
    QTest::newRow("deux blancs") << QStringLiteral("a  b") << QStringLiteral("a  b") << kEspaces;
    // A tab between words falls under the spacing rule like a double space, while single spaces
    // between words are accepted (row "blancs simples").
    QTest::newRow("tabulation") << QStringLiteral("a\tb") << QStringLiteral("a\tb") << kEspaces;
    QTest::newRow("différentes") << QStringLiteral("abc") << QStringLiteral("abd") << kDifferentes;
    // The two entries are compared with case: "Abc" and "abc" count as different.
    QTest::newRow("casse") << QStringLiteral("Abc") << QStringLiteral("abc") << kDifferentes;
    // Rule 2 comes before rule 3.
    QTest::newRow("ordre") << QStringLiteral("a  b") << QStringLiteral("x") << kEspaces;
    QTest::newRow("blancs simples")
        << QStringLiteral("mon mot de passe") << QStringLiteral("mon mot de passe") << QString();
    QTest::newRow("accents") << QStringLiteral("éàç") << QStringLiteral("éàç") << QString();
}

void TestMotDePasse::regleNouveauMotDePasse() {
    QFETCH(QString, saisie);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    // The rule function returns the text of the first broken rule, or an empty string when the
    // pair is acceptable.
    QCOMPARE(RegleNouveauMotDePasse(saisie, confirmation), message);
}

void TestMotDePasse::passwordNewDialogue_data() {
    // Reuses the rule rows so the dialog is checked against exactly the same cases as the bare
    // function.
    regleNouveauMotDePasse_data();
}

// The real dialog: a broken rule shows its message and keeps the dialog open.
void TestMotDePasse::passwordNewDialogue() {
    QFETCH(QString, saisie);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    TfPasswordNew d;
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Nouveau Mot de passe "));
    QCOMPARE(d.ePassword1->echoMode(), QLineEdit::Password);
    QCOMPARE(d.ePassword1->maxLength(), 50);
    QCOMPARE(d.ePassword2->maxLength(), 50);
    QCOMPARE(d.lSaisie1->text(), QStringLiteral("Entrez le nouveau mot de passe : "));
    QCOMPARE(d.lSaisie2->text(),
             QStringLiteral("Confirmer votre saisie en l'entrant une seconde fois : "));
    // Before any click Resultat is 2, the same value Cancel leaves, so only an accepted OK turns
    // it into 1.
    QCOMPARE(d.Resultat(), 2);
    d.ePassword1->setText(saisie);
    d.ePassword2->setText(confirmation);
    // OK runs the rule check. On success the dialog closes accepted and Texte returns the first
    // entry. On failure the message goes through the message service, and the dialog stays open
    // with Resultat still 2.
    QTest::mouseClick(d.bOk, Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(messages().messages.isEmpty());
        QCOMPARE(d.Resultat(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.Texte(), saisie);
    } else {
        // The scripted service records the message instead of showing a box, so its text can be
        // compared while the dialog stays visible for another try.
        QCOMPARE(messages().textes(), QStringList{message});
        QCOMPARE(d.Resultat(), 2);
        QVERIFY(d.isVisible());
    }
}

void TestMotDePasse::passwordNewAnnuler() {
    TfPasswordNew d;
    d.show();
    d.ePassword1->setText(QStringLiteral("abc"));
    d.ePassword2->setText(QStringLiteral("abc"));
    // Cancel closes the dialog as rejected even though both entries match, and Resultat stays 2.
    QTest::mouseClick(d.bCancel, Qt::LeftButton);
    QCOMPARE(d.Resultat(), 2);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestMotDePasse::passwordDlg() {
    TfPasswordDlg d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Mot de passe"));
    QCOMPARE(d.lInvite->text(), QStringLiteral("Veuillez saisir le mot de passe :"));
    QCOMPARE(d.ePassword->echoMode(), QLineEdit::Password);
    d.show();
    // The entry comes back with its leading and trailing spaces; this dialog does not trim.
    d.ePassword->setText(QStringLiteral(" Mot "));
    QTest::mouseClick(d.bOk, Qt::LeftButton);
    QCOMPARE(d.Resultat(), 1);
    QCOMPARE(d.Texte(), QStringLiteral(" Mot "));
    // The same dialog can be shown again, and Cancel then sets Resultat to 2 after an earlier 1.
    d.show();
    QTest::mouseClick(d.bCancel, Qt::LeftButton);
    QCOMPARE(d.Resultat(), 2);
}

void TestMotDePasse::longueurMax_data() {
    QTest::addColumn<QString>("dialogue");
    QTest::addColumn<QString>("champ");
    // Each row names a dialog class and the objectName of its edit, looked up with findChild, so
    // renaming either object makes the lookup fail.
    QTest::newRow("mot de passe") << "TfPasswordDlg"
                                  << "ePassword";
    QTest::newRow("superviseur") << "TfSuperPass"
                                 << "ePassword";
    QTest::newRow("nouveau, saisie") << "TfPasswordNew"
                                     << "ePassword1";
    QTest::newRow("nouveau, confirmation") << "TfPasswordNew"
                                           << "ePassword2";
}

// A field drops what is typed beyond 50 characters: the dialog says so once the field is full.
void TestMotDePasse::longueurMax() {
    QFETCH(QString, dialogue);
    QFETCH(QString, champ);
    std::unique_ptr<QDialog> d;
    // Any name other than the first two builds TfPasswordNew, which serves both of its rows.
    if (dialogue == QLatin1String("TfPasswordDlg"))
        d = std::make_unique<TfPasswordDlg>();
    else if (dialogue == QLatin1String("TfSuperPass"))
        d = std::make_unique<TfSuperPass>();
    else
        d = std::make_unique<TfPasswordNew>();
    d->show();
    auto* saisie = d->findChild<QLineEdit*>(champ);
    QVERIFY(saisie);
    // The hint label is looked up by the same objectName in every dialog of the rows.
    auto* avis = d->findChild<QLabel*>(QStringLiteral("lLongueurMax"));
    QVERIFY2(avis, "pas d'avis de longueur");
    QVERIFY(!avis->isVisible());
    // 49 characters, one below the limit, leave the hint hidden. Of the 11 typed next, only the
    // first fits, giving 50, and the rest is dropped.
    QTest::keyClicks(saisie, QString(49, QLatin1Char('a')));
    QVERIFY(!avis->isVisible());
    QTest::keyClicks(saisie, QString(11, QLatin1Char('b')));
    QCOMPARE(saisie->text(), QString(49, QLatin1Char('a')) + QLatin1Char('b'));
    QVERIFY(avis->isVisible());
    QCOMPARE(avis->text(), QStringLiteral("50 caractères au plus"));
    // Shorter again: the hint goes.
    QTest::keyClick(saisie, Qt::Key_Backspace);
    QVERIFY(!avis->isVisible());
}

void TestMotDePasse::toucheF1() {
    TfPasswordDlg d1;
    TfPasswordNew d2;
    // Each window must be exposed before it takes keys. F1 goes to the focused widget when there
    // is one, otherwise to the dialog itself.
    for (QDialog* d : {static_cast<QDialog*>(&d1), static_cast<QDialog*>(&d2)}) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
        d->hide();
    }
    // One help request per dialog, both with context 2.
    QCOMPARE(m_plateforme->aide.contextes, (QList<int>{2, 2}));

    // Without a program to show the help, the user is told so.
    m_plateforme->aide.resultat = false;
    // With the double's result now false, the failure is reported through the message service.
    d1.show();
    QTest::keyClick(d1.focusWidget() ? d1.focusWidget() : &d1, Qt::Key_F1);
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral(
                 "Impossible d'afficher l'aide : aucun programme de ce poste ne sait ouvrir ses "
                 "pages.\r\nInstallez un navigateur web (et le paquet xdg-utils), ou consultez "
                 "les pages du dossier « aide » du programme.")});
}

// A title longer than the dialog widens it, so that the user's name is not cut.
void TestMotDePasse::titreLongElargitLeDialogue() {
    TfPasswordDlg d;
    d.setWindowTitle(QStringLiteral("Mot de passe : Anne-Charlotte de La Rochefoucauld-Montbazon"));
    d.show();
    // The width must cover the title's text width plus 120 pixels; here the title is longer than
    // the default dialog.
    QVERIFY(d.width() >= d.fontMetrics().horizontalAdvance(d.windowTitle()) + 120);
}

void TestMotDePasse::superPassPreparation_data() {
    QTest::addColumn<bool>("doctor");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("actuel");
    // s and d are the expected titles for the supervisor and doctor accounts.
    const QString s = QStringLiteral("Mot de Passe : Superviseur");
    const QString d = QStringLiteral("Mot de Passe DOCTOR");
    QTest::newRow("superviseur 0")
        << false << 0 << s << QStringLiteral("Entrez le mot de passe du Superviseur :") << false;
    // Mode 1 is the only row where the "actuel" label is visible.
    QTest::newRow("superviseur 1")
        << false << 1 << s << QStringLiteral("Vous devez d'abord ré-entrer le mot de passe")
        << true;
    QTest::newRow("superviseur 2")
        << false << 2 << s << QStringLiteral("Entrer le nouveau mot de passe") << false;
    QTest::newRow("superviseur 3")
        << false << 3 << s << QStringLiteral("Confirmer le nouveau mot de passe") << false;
    QTest::newRow("doctor 0") << true << 0 << d
                              << QStringLiteral("Entrez le mot de passe Doctor : ") << false;
    QTest::newRow("doctor 1") << true << 1 << d
                              << QStringLiteral("Vous devez d'abord ré-entrer le mot de passe")
                              << true;
    QTest::newRow("doctor 3") << true << 3 << d
                              << QStringLiteral("Confirmer le nouveau mot de passe") << false;
}

void TestMotDePasse::superPassPreparation() {
    QFETCH(bool, doctor);
    QFETCH(int, mode);
    QFETCH(QString, titre);
    QFETCH(QString, question);
    QFETCH(bool, actuel);
    // A dialog left unprepared keeps the supervisor title, the account "superviseur", mode 0 and
    // Accepte false.
    TfSuperPass defaut;
    QCOMPARE(defaut.windowTitle(), QStringLiteral("Mot de Passe : Superviseur"));
    QCOMPARE(defaut.Compte, QStringLiteral("superviseur"));
    QCOMPARE(defaut.Mode, 0);
    QVERIFY(!defaut.Accepte);

    TfSuperPass d;
    // DemandeSuperPass builds the request from the user list, the doctor flag and the mode;
    // Preparer applies it to the title, question, label, Compte and Mode.
    d.Preparer(DemandeSuperPass(ctx().Medecins(), doctor, mode));
    d.show();
    QCOMPARE(d.windowTitle(), titre);
    QCOMPARE(d.lQuestion->text(), question);
    // isVisible reflects the label only after show, hence show before the checks.
    QCOMPARE(d.lActuel->isVisible(), actuel);
    QCOMPARE(d.lActuel->text(), QStringLiteral("actuel"));
    QCOMPARE(d.Compte, doctor ? QStringLiteral("doctor") : QStringLiteral("superviseur"));
    QCOMPARE(d.Mode, mode);
}

void TestMotDePasse::superPassControle_data() {
    QTest::addColumn<bool>("doctor");
    QTest::addColumn<QStringList>("saisies");
    QTest::addColumn<int>("refus"); // entries refused before the dialog closes, -1: never closes
    QTest::newRow("juste") << false << QStringList{QStringLiteral(" Secret ")} << 0;
    // Both sides trimmed, unlike the login.
    QTest::newRow("sans les blancs") << false << QStringList{QStringLiteral("Secret")} << 0;
    // A tab and two spaces are trimmed too.
    QTest::newRow("autres blancs") << false << QStringList{QStringLiteral("\tSecret  ")} << 0;
    QTest::newRow("faux puis juste")
        << false << QStringList{QStringLiteral("secret"), QString(), QStringLiteral("Secret")} << 2;
    QTest::newRow("toujours faux")
        << false << QStringList{QStringLiteral("x"), QStringLiteral("SECRET")} << -1;
    // An account whose password is empty is opened by an empty entry.
    QTest::newRow("doctor vide") << true << QStringList{QStringLiteral("  ")} << 0;
    // DOCTOR's stored password is empty, so a non-blank entry is refused.
    QTest::newRow("doctor faux") << true << QStringList{QStringLiteral("Secret")} << -1;
}

// The real dialog's loop: each refused entry shows the message and empties the edit.
void TestMotDePasse::superPassControle() {
    QFETCH(bool, doctor);
    QFETCH(QStringList, saisies);
    QFETCH(int, refus);
    TfSuperPass d;
    d.Preparer(DemandeSuperPass(ctx().Medecins(), doctor, 0));
    d.show();
    // Typing stops as soon as the dialog closes; while it is open, each refused entry must leave
    // the field empty.
    for (const QString& s : saisies) {
        d.ePassword->setText(s);
        QTest::mouseClick(d.bOk, Qt::LeftButton);
        if (!d.isVisible())
            break;
        QCOMPARE(d.ePassword->text(), QString());
    }
    // Refusals are counted as recorded messages, and each of them must be kIncorrect.
    const int refusees = messages().messages.size();
    for (const QString& t : messages().textes())
        QCOMPARE(t, kIncorrect);
    // Never accepted: one message per entry, and Cancel then closes without setting Accepte.
    if (refus < 0) {
        QVERIFY(d.isVisible());
        QVERIFY(!d.Accepte);
        QCOMPARE(refusees, saisies.size());
        QTest::mouseClick(d.bCancel, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.Accepte);
    } else {
        QVERIFY(!d.isVisible());
        QVERIFY(d.Accepte);
        QCOMPARE(refusees, refus);
    }
}

void TestMotDePasse::superPassModesSansControle_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("nouveau") << 2;
    QTest::newRow("confirmation") << 3;
}

// Modes 2 and 3 run no check: OK closes the dialog, Texte returns the entry, Accepte stays false
// and no message is shown.
void TestMotDePasse::superPassModesSansControle() {
    QFETCH(int, mode);
    TfSuperPass d;
    d.Preparer(DemandeSuperPass(ctx().Medecins(), false, mode));
    d.show();
    d.ePassword->setText(QStringLiteral("nouveau"));
    QTest::mouseClick(d.bOk, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY(!d.Accepte);
    QCOMPARE(d.Texte(), QStringLiteral("nouveau"));
    QVERIFY(messages().messages.isEmpty());
}

// The scripted service runs the same check: the dialog stays open until the entry is right.
void TestMotDePasse::demanderParServiceScripte() {
    // Each queued reply gives a button result (1 for OK; 2, used below, for cancel) and the typed
    // text.
    messages().motsDePasse.enqueue({1, QStringLiteral("faux"), {}});
    messages().motsDePasse.enqueue({1, QStringLiteral("Secret "), {}});
    QString texte;
    // Both replies go to one request: one request is recorded with 2 tries. The untrimmed "Secret
    // " comes back, though the check trims it.
    QVERIFY(DemanderMotPasseSuperviseur(ctx().Medecins(), 0, texte));
    QCOMPARE(texte, QStringLiteral("Secret "));
    QCOMPARE(messages().textes(), QStringList{kIncorrect});
    QCOMPARE(messages().demandesMotDePasse.size(), 1);
    QCOMPARE(messages().essaisMotDePasse, QList<int>{2});
    const DemandeMotDePasse& d = messages().demandesMotDePasse.first();
    QCOMPARE(d.genre, GenreMotDePasse::Superviseur);
    QCOMPARE(d.titre, QStringLiteral("Mot de Passe : Superviseur"));
    QCOMPARE(d.compte, QStringLiteral("superviseur"));

    // Cancelled after a wrong entry: refused, nothing typed comes back.
    messages().vider();
    messages().motsDePasse.enqueue({1, QStringLiteral("faux"), {}});
    // Cancel after a refused entry: the message stays recorded, the call returns false and texte
    // is emptied.
    messages().motsDePasse.enqueue({2, {}, {}});
    QVERIFY(!DemanderMotPasseDoctor(ctx().Medecins(), 0, texte));
    QCOMPARE(texte, QString());
    QCOMPARE(messages().textes(), QStringList{kIncorrect});
}

void TestMotDePasse::demanderModeNouveau() {
    messages().motsDePasse.enqueue({1, QStringLiteral(" nouveau "), {}});
    QString texte;
    // Mode 2 returns false even on OK, because nothing was checked and accepted. The text still
    // comes back as typed, spaces included, and the recorded request has no check.
    QVERIFY(!DemanderMotPasseSuperviseur(ctx().Medecins(), 2, texte));
    QCOMPARE(texte, QStringLiteral(" nouveau "));
    QVERIFY(messages().messages.isEmpty());
    QVERIFY(!messages().demandesMotDePasse.first().controle);
}

void TestMotDePasse::serviceSansSurveillanceAnnule() {
    // The unattended service answers this request with 2, as if cancelled, and empties texte,
    // which starts non-empty to show it.
    TServiceMessagesSansSurveillance service;
    QString texte = QStringLiteral("x");
    QCOMPARE(service.motDePasse(DemandeSuperPass(ctx().Medecins(), false, 0), texte), 2);
    QCOMPARE(texte, QString());
}

void TestMotDePasse::serviceQt_data() {
    QTest::addColumn<int>("genre");
    QTest::addColumn<int>("attendu");
    // Each kind is expected to return 1 once the right entry is given.
    QTest::newRow("saisie") << int(GenreMotDePasse::Saisie) << 1;
    QTest::newRow("nouveau") << int(GenreMotDePasse::Nouveau) << 1;
    QTest::newRow("superviseur") << int(GenreMotDePasse::Superviseur) << 1;
}

// The program's service shows the real dialogs; a refused entry keeps them open.
void TestMotDePasse::serviceQt() {
    QFETCH(int, genre);
    QFETCH(int, attendu);
    // The Qt service opens the real dialogs modally, so the actions are queued with surDialogue
    // before motDePasse is called.
    TServiceMessagesQt service;
    DemandeMotDePasse demande;
    QString juste = QStringLiteral("juste");
    switch (GenreMotDePasse(genre)) {
    case GenreMotDePasse::Saisie:
        demande.titre = QStringLiteral("Mot de passe");
        // The lambda copies juste at this point, which is already the text it types.
        surDialogue<TfPasswordDlg>([juste](TfPasswordDlg* d) {
            d->ePassword->setText(juste);
            d->bOk->click();
        });
        break;
    case GenreMotDePasse::Nouveau:
        demande.genre = GenreMotDePasse::Nouveau;
        // The request carries ControlerNouveauMotDePasse as its check. The first click, with a
        // different confirmation, is refused with kDifferentes, and the dialog stays open for the
        // second click.
        demande.controle = ControlerNouveauMotDePasse;
        surDialogue<TfPasswordNew>([juste](TfPasswordNew* d) {
            d->ePassword1->setText(juste);
            d->ePassword2->setText(QStringLiteral("autre"));
            d->bOk->click();
            d->ePassword2->setText(juste);
            d->bOk->click();
        });
        break;
    case GenreMotDePasse::Superviseur:
        demande = DemandeSuperPass(ctx().Medecins(), false, 0);
        // juste is reassigned after the other branches to the text this dialog finally types,
        // since texte is compared with it after the call; this lambda types its own literals.
        juste = QStringLiteral("Secret");
        surDialogue<TfSuperPass>([](TfSuperPass* d) {
            d->ePassword->setText(QStringLiteral("faux"));
            d->bOk->click();
            d->ePassword->setText(QStringLiteral("Secret"));
            d->bOk->click();
        });
        break;
    }
    QString texte;
    QCOMPARE(service.motDePasse(demande, texte), attendu);
    // The refused attempts' messages are read from the scripted service.
    QCOMPARE(texte, juste);
    if (GenreMotDePasse(genre) == GenreMotDePasse::Nouveau)
        QCOMPARE(messages().textes(), QStringList{kDifferentes});
    if (GenreMotDePasse(genre) == GenreMotDePasse::Superviseur)
        QCOMPARE(messages().textes(), QStringList{kIncorrect});
}

// QTEST_MAIN creates the QApplication the dialogs need and runs each private slot, calling init
// before it and cleanup after it.
QTEST_MAIN(TestMotDePasse)
#include "tst_motdepasse.moc"
