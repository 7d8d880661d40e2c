/*
 * Qt Test cases for the option-page frame TfOptGenericForm and its data-bound form TfOptPage. They
 * cover button layout, the modified flag that enables Appliquer, and what Appliquer, Annuler and
 * Fermer do with Valider, the confirmation question, refusals and failed saves. Small subclasses
 * supply a Valider that counts, throws or refuses, and a data class whose save can throw. Each
 * test gets platform doubles and a scripted message service whose queued answers reply to
 * questions. Closed pages are deleted later, so libererFermees runs those deletions before a
 * QPointer is checked.
 */
#include "core/CAppNames.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/OptGenericForm.h"
#include "ui/OptPage.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Compared character for character, CR LF and the trailing space included.
const QString kQuestion =
    QStringLiteral("Le paramétrage a été modifié.\r\nVoulez-vous sauver les modifications ? ");
const QString kValiderAbsent = QStringLiteral(
    "ERREUR Interne : la méthode de Validation n'a pas été implantée pour ce module.");

// A page that counts its writes; it may fail them.
class TfOptEssai : public TfOptGenericForm {
    Q_OBJECT
public:
    using TfOptGenericForm::TfOptGenericForm;
    // Counts every call, failing ones too. A failure throws before the flag is cleared, so the
    // page stays modified.
    int validations = 0;
    bool echec = false;
    void Valider() override {
        ++validations;
        if (echec)
            throw EErreur(QStringLiteral("Écriture refusée."));
        SetModifie(false);
    }
};

// A page whose Valider refuses what is shown, as a page refuses a value typed; with signaler it
// also says so to the frame, as a page does whose refusal may come without any change.
class TfOptRefus : public TfOptGenericForm {
    Q_OBJECT
public:
    using TfOptGenericForm::TfOptGenericForm;
    // Valider never clears the modified flag, so a refused page keeps whatever state the test gave
    // it.
    bool signaler = false;
    void Valider() override {
        MessageApp(this, QStringLiteral("Valeur refusée."), TitreApp, MsgFlag::Ok);
        if (signaler)
            EchecValider();
    }
};

// The data of a page over a data class, whose save may fail.
class TEssaiDonnees {
public:
    // The connection is ignored. Charger always succeeds, and Sauver counts each attempt before it
    // may throw.
    explicit TEssaiDonnees(TCConnexion&) {}
    QString libelle;
    bool echec = false;
    int ecritures = 0;
    bool Charger() { return true; }
    bool Sauver(bool) {
        ++ecritures;
        if (echec)
            throw EErreur(QStringLiteral("Écriture impossible."));
        return true;
    }
};

class TfOptPageEssai : public TfOptPage<TEssaiDonnees> {
    Q_OBJECT
public:
    explicit TfOptPageEssai(TContexte& contexte) : TfOptPage<TEssaiDonnees>(contexte, nullptr) {
        eLibelle = new QLineEdit(Contenu());
        // Binds the field to libelle; typing into it marks the page modified, as
        // fermerApresEchecSauvegarde checks.
        Lier(eLibelle, &TEssaiDonnees::libelle);
    }
    QLineEdit* eLibelle;
};

// The page frame as such, without a Valider of its own.
class TfOptSansValider : public TfOptGenericForm {
    Q_OBJECT
public:
    using TfOptGenericForm::TfOptGenericForm;
};

void libererFermees() {
    // Runs pending deleteLater deletions without an event loop, so a closed page is gone and its
    // QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestOptGenericForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void boutons();
    void appliquerDesactiveJusquAuPremierChangement();
    void affichageEffaceLeDrapeau();
    void cycleDeVie_data();
    void cycleDeVie();
    void confirmerModifications_data();
    void confirmerModifications();
    void validerNonImplante();
    void erreurDeValiderGardeLaPage();
    void fermerApresRefus_data();
    void fermerApresRefus();
    void fermerApresEchecSauvegarde_data();
    void fermerApresEchecSauvegarde();
    void aideF1_data();
    void aideF1();

private:
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TServiceMessagesScripte> m_messages;
};

void TestOptGenericForm::init() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_messages = std::make_unique<TServiceMessagesScripte>();
}

void TestOptGenericForm::cleanup() {
    // Pages still pending deletion are destroyed first, while the message service and doubles they
    // may use still exist.
    libererFermees();
    m_messages.reset();
    m_doubles.reset();
}

void TestOptGenericForm::boutons() {
    TfOptEssai page;
    const struct {
        QPushButton* bouton;
        const char* nom;
        QString texte;
        QString bulle;
    } attendus[] = {
        {page.bExAppliquer, "bExAppliquer", QStringLiteral("&Appliquer"),
         QStringLiteral("valide la saisie en cours")},
        {page.bExCancel, "bExCancel", QStringLiteral("&Annuler"),
         QStringLiteral("Annule les Modification")},
        {page.bExClose, "bExClose", QStringLiteral("&Fermer"),
         QStringLiteral("ferme cette fenêtre")},
    };
    for (const auto& a : attendus) {
        QCOMPARE(page.findChild<QPushButton*>(QLatin1String(a.nom)), a.bouton);
        QCOMPARE(a.bouton->text(), a.texte);
        QCOMPARE(a.bouton->toolTip(), a.bulle);
    }
    QVERIFY(page.bExAppliquer->isDefault());
    QVERIFY(!page.bExCancel->isDefault());

    // Anchored at the bottom right, in that order.
    page.resize(640, 480);
    page.show();
    // On a 640×480 page, Fermer lies within 30 pixels of the right and bottom edges, below the
    // content area.
    QVERIFY(page.bExClose->geometry().right() > page.width() - 30);
    QVERIFY(page.bExClose->geometry().bottom() > page.height() - 30);
    QVERIFY(page.bExAppliquer->x() < page.bExCancel->x());
    QVERIFY(page.bExCancel->x() < page.bExClose->x());
    QVERIFY(page.Contenu()->geometry().bottom() < page.bExClose->y());
}

void TestOptGenericForm::appliquerDesactiveJusquAuPremierChangement() {
    TfOptEssai page;
    page.show();
    QVERIFY(!page.Modifie());
    QVERIFY(!page.bExAppliquer->isEnabled());
    // Appliquer is enabled exactly while the page reports a change.
    page.SetModifie(true);
    QVERIFY(page.bExAppliquer->isEnabled());
    page.SetModifie(false);
    QVERIFY(!page.bExAppliquer->isEnabled());
}

void TestOptGenericForm::affichageEffaceLeDrapeau() {
    TfOptEssai page;
    page.SetModifie(true);
    // Showing the page clears the flag, and does so again after a hide and show.
    page.show();
    QVERIFY(!page.Modifie());
    QVERIFY(!page.bExAppliquer->isEnabled());
    page.SetModifie(true);
    page.hide();
    page.show();
    QVERIFY(!page.Modifie());
}

// What each button does with a page that was or was not changed, and the answer to the
// question when one is asked.
void TestOptGenericForm::cycleDeVie_data() {
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<bool>("modifie");
    QTest::addColumn<int>("reponse");
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("validations");
    QTest::addColumn<bool>("fermee");
    // reponse 0 queues no answer. Fermer validates once whether or not the page changed, and never
    // asks. Annuler asks only for a changed page: it validates on 6 and closes without validating
    // on 7. Appliquer validates and keeps the page.
    QTest::newRow("Appliquer") << "bExAppliquer" << true << 0 << false << 1 << false;
    QTest::newRow("Annuler sans changement") << "bExCancel" << false << 0 << false << 0 << true;
    QTest::newRow("Annuler, Oui") << "bExCancel" << true << 6 << true << 1 << true;
    QTest::newRow("Annuler, Non") << "bExCancel" << true << 7 << true << 0 << true;
    QTest::newRow("Fermer sans changement") << "bExClose" << false << 0 << false << 1 << true;
    QTest::newRow("Fermer modifiée") << "bExClose" << true << 0 << false << 1 << true;
}

void TestOptGenericForm::cycleDeVie() {
    QFETCH(QString, bouton);
    QFETCH(bool, modifie);
    QFETCH(int, reponse);
    QFETCH(bool, question);
    QFETCH(int, validations);
    QFETCH(bool, fermee);
    // Created on the heap and watched through QPointer, because a closing page is deleted later
    // rather than at once.
    QPointer<TfOptEssai> page = new TfOptEssai;
    QSignalSpy fermeture(page.data(), &TfOptGenericForm::fermee);
    page->show();
    page->SetModifie(modifie);
    if (reponse)
        m_messages->reponses.enqueue(reponse);
    // The button is found by its object name, as checked in the boutons test.
    page->findChild<QPushButton*>(bouton)->click();
    QCOMPARE(m_messages->textes(), question ? QStringList{kQuestion} : QStringList());
    QCOMPARE(page->validations, validations);
    QCOMPARE(fermeture.size(), fermee ? 1 : 0);
    libererFermees();
    QCOMPARE(page.isNull(), fermee);
    // Deletes a page that stayed open. For a closed one the QPointer is null and the delete does
    // nothing.
    delete page;
}

void TestOptGenericForm::confirmerModifications_data() {
    QTest::addColumn<bool>("modifie");
    QTest::addColumn<int>("reponse");
    QTest::addColumn<int>("validations");
    // The answer is queued here too; with no change no question is asked and the answer goes
    // unused.
    QTest::newRow("sans changement") << false << 6 << 0;
    QTest::newRow("Oui") << true << 6 << 1;
    QTest::newRow("Non") << true << 7 << 0;
}

void TestOptGenericForm::confirmerModifications() {
    QFETCH(bool, modifie);
    QFETCH(int, reponse);
    QFETCH(int, validations);
    TfOptEssai page;
    page.SetModifie(modifie);
    m_messages->reponses.enqueue(reponse);
    // With a change the question is asked and 6 validates once. 7, or no change at all, leaves
    // Valider uncalled.
    page.ConfirmerModifications();
    QCOMPARE(page.validations, validations);
    QCOMPARE(m_messages->messages.size(), modifie ? 1 : 0);
    if (!modifie)
        return;
    const DemandeMessage& m = m_messages->messages.first();
    QCOMPARE(m.texte, kQuestion);
    // 2068, with Oui/Non and the question icon, matches the "2068" row of the Qt message test.
    QCOMPARE(m.drapeaux, 2068);
    QCOMPARE(m.titre, TitreApplication());
    QCOMPARE(m.boutons, BoutonsMessage::OuiNon);
    QCOMPARE(m.icone, IconeMessage::Question);
}

void TestOptGenericForm::validerNonImplante() {
    TfOptSansValider page;
    page.show();
    page.SetModifie(true);
    // The frame's own Valider reports that it is missing instead of throwing, with OK and
    // information flags.
    page.bExAppliquer->click();
    QCOMPARE(m_messages->textes(), QStringList{kValiderAbsent});
    const DemandeMessage& m = m_messages->messages.first();
    QCOMPARE(m.drapeaux, MsgFlag::Ok | MsgFlag::Information);
    QCOMPARE(m.titre, TitreApplication());
    QCOMPARE(m.icone, IconeMessage::Information);
}

// An error escaping Valider stops "&Fermer" before the page closes; it is reported with the
// page's class.
void TestOptGenericForm::erreurDeValiderGardeLaPage() {
    QPointer<TfOptEssai> page = new TfOptEssai;
    // The object name differs from the class name, so the expected location shows that the class
    // name is used.
    page->setObjectName(QStringLiteral("fOptEssai"));
    page->show();
    page->SetModifie(true);
    page->echec = true;
    page->bExClose->click();
    libererFermees();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QVERIFY(page->Modifie());
    // The failure goes through the error channel, not as a plain message.
    QCOMPARE(m_messages->erreurs.size(), 1);
    QCOMPARE(m_messages->erreurs.first().emplacement, QStringLiteral("TfOptEssai.Valider"));
    QVERIFY2(m_messages->erreurs.first().texte.endsWith(QStringLiteral("\r\nÉcriture refusée.")),
             qPrintable(m_messages->erreurs.first().texte));
    delete page;
}

// "&Fermer" whose Valider refuses keeps the page, its changes and the refusal shown; "&Annuler"
// answered "Non" then closes it.
void TestOptGenericForm::fermerApresRefus_data() {
    QTest::addColumn<bool>("modifie");
    QTest::addColumn<bool>("signaler");
    QTest::newRow("modifiée") << true << false;
    QTest::newRow("modifiée, refus signalé") << true << true;
    QTest::newRow("sans changement, refus signalé") << false << true;
}

void TestOptGenericForm::fermerApresRefus() {
    QFETCH(bool, modifie);
    QFETCH(bool, signaler);
    QPointer<TfOptRefus> page = new TfOptRefus;
    QSignalSpy fermeture(page.data(), &TfOptGenericForm::fermee);
    page->show();
    page->SetModifie(modifie);
    page->signaler = signaler;
    page->bExClose->click();
    libererFermees();
    QVERIFY(page);
    QCOMPARE(fermeture.size(), 0);
    QVERIFY(page->isVisible());
    QCOMPARE(page->Modifie(), modifie);
    QCOMPARE(m_messages->textes(), QStringList{QStringLiteral("Valeur refusée.")});
    // Clears the refusal so that only what follows is recorded. A changed page is asked the
    // question and the queued Non closes it; an unchanged one closes without asking.
    m_messages->vider();
    if (modifie)
        m_messages->reponses.enqueue(MsgResultat::Non);
    page->bExCancel->click();
    libererFermees();
    QVERIFY(!page);
}

// A page over a data class: "&Fermer" whose save fails keeps the page and what was typed, and
// the next "&Fermer" that saves closes it. Without a change, the failed save keeps it too.
void TestOptGenericForm::fermerApresEchecSauvegarde_data() {
    QTest::addColumn<bool>("modifie");
    QTest::newRow("modifiée") << true;
    QTest::newRow("sans changement") << false;
}

void TestOptGenericForm::fermerApresEchecSauvegarde() {
    QFETCH(bool, modifie);
    // Needs a real embedded database; QVERIFY fails the test when none can be created.
    std::unique_ptr<TContexteTest> ctx =
        TContexteTest::surNouvelleBase(QStringLiteral("firebird-embarque"));
    QVERIFY(ctx);
    // This context has its own scripted service, so errors are read from it and not from
    // m_messages.
    TServiceMessagesScripte& messages = ctx->messages();
    QPointer<TfOptPageEssai> page = new TfOptPageEssai(ctx->contexte());
    page->setObjectName(QStringLiteral("fOptPageEssai"));
    page->show();
    if (modifie)
        page->eLibelle->setText(QStringLiteral("nouveau"));
    QCOMPARE(page->Modifie(), modifie);
    // Donnees gives the page's data object, so the failure is switched on in place.
    page->Donnees().echec = true;
    page->bExClose->click();
    libererFermees();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    // Even without a change, Fermer attempts the save once.
    QCOMPARE(page->Donnees().ecritures, 1);
    QCOMPARE(messages.erreurs.size(), 1);
    QCOMPARE(messages.erreurs.first().emplacement, QStringLiteral("TfOptPageEssai.Valider"));
    // The save's error is wrapped in a fixed text, followed by "Détails : " and the thrown
    // message.
    QVERIFY2(messages.erreurs.first().texte.endsWith(
                 QStringLiteral("Erreur lors de l'enregistrement des paramètres.\r\nDétails : "
                                "Écriture impossible.")),
             qPrintable(messages.erreurs.first().texte));
    // The typed text and the modified flag survive the failure.
    QCOMPARE(page->eLibelle->text(), modifie ? QStringLiteral("nouveau") : QString());
    QCOMPARE(page->Modifie(), modifie);
    page->Donnees().echec = false;
    page->bExClose->click();
    libererFermees();
    QVERIFY(!page);
    // The successful close adds no error.
    QCOMPARE(messages.erreurs.size(), 1);
}

void TestOptGenericForm::aideF1_data() {
    QTest::addColumn<bool>("gereF1");
    QTest::addColumn<QList<int>>("contextes");
    // 41 is the Tag set below; it is sent as the help context only when the page handles F1.
    QTest::newRow("la page gère F1") << true << QList<int>{41};
    QTest::newRow("la page laisse F1") << false << QList<int>();
}

void TestOptGenericForm::aideF1() {
    QFETCH(bool, gereF1);
    QFETCH(QList<int>, contextes);
    TfOptEssai page;
    page.SetTag(41);
    page.SetGereF1(gereF1);
    // Tag and gereF1 can also be read as Qt properties.
    QCOMPARE(page.property("Tag").toInt(), 41);
    QCOMPARE(page.property("gereF1").toBool(), gereF1);
    page.show();
    QTest::keyClick(&page, Qt::Key_F1);
    // The platform double records each help context requested.
    QCOMPARE(m_doubles->aide.contextes, contextes);
}

QTEST_MAIN(TestOptGenericForm)
#include "tst_optgenericform.moc"
