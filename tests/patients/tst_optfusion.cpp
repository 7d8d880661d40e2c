// The merge page and the patient search dialog, driven as a user does.

#include "app/Main.h"
#include "app/Navigation.h"
#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "patients/OptFusion.h"
#include "patients/SelPatient.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Source DUPONT Jean (1), destination DUPOND Jean (2).
const QString kQuestionFusion = QStringLiteral(
    "Le dossier « DUPONT Jean » (code 1) sera intégré au dossier « DUPOND Jean » (code 2), puis "
    "supprimé.\r\nUne fusion ne peut pas être annulée.\r\nFusionner les deux dossiers ?");
} // namespace

// Each slot runs once per data row. cleanup runs after every row: it drops the context that ouvrir
// built and calls Application::reinitialiserArret. That call pairs with the
// Application::signalerArret raised in the stop row of fusion, so the next row does not start with
// it.
class TestOptFusion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        // Resetting here closes the connection context even when a check failed midway. ouvrir
        // then builds a fresh one for the next row.
        m_ctx.reset();
        Application::reinitialiserArret();
    }
    // Runs once, after the last test, so every test shares the same backend connections.
    void cleanupTestCase() { m_bases.clear(); }

    // recherche runs once per row of recherche_data: the typed text, the codes expected in the
    // first column in order, and the joined message text, which is empty when no message is
    // expected.
    void recherche_data();
    void recherche();
    void okSansSelection();
    void memeDossier();
    void fusion_data();
    void fusion();
    void echec();
    void sortieSansFusion_data();
    void sortieSansFusion();

private:
    // Returns false when m_bases has no connection for that backend name. Callers then return at
    // once, so the test passes without checking anything on that backend.
    bool ouvrir(const QString& base);
    // Every statement goes through the context's connection, so it must only be called after
    // ouvrir has returned true.
    void executer(const QString& sql) { m_ctx->contexte().Connexion().Execute(sql, false); }
    // Loads the record through TCPatientListe, the same way the pages read patients. It returns a
    // default-constructed item when no row matches the code.
    TCPatientSmallItem patient(int code);
    TServiceMessagesScripte& messages() { return m_ctx->messages(); }

    // Connections keyed by backend name, such as "firebird-embarque". They are kept for the whole
    // run and cleared in cleanupTestCase.
    TBasesParBackend m_bases;
    // Null until ouvrir succeeds. executer and messages dereference it without checking.
    std::unique_ptr<TContexteTest> m_ctx;
};

bool TestOptFusion::ouvrir(const QString& base) {
    // A null connection means this backend is not available in this run.
    TCConnexion* connexion = m_bases.connexion(base);
    if (!connexion)
        return false;
    // Replacing the pointer destroys the previous context before the tables are emptied through
    // the new one.
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Four tables are emptied, DMP_INSC among them, although nothing refills it. Each test
    // therefore starts from exactly the rows inserted below, whatever an earlier row left behind.
    for (const char* t : {"GLB_PATIENT", "CON_CONSULTATION", "SYN_SYNTHESE", "DMP_INSC"})
        executer(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // Patient 1 alone has a birth date, birth name and address. The search test expects its date
    // shown as 06/05/1970, and memeDossier expects PARIS in the town field.
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom, date_naissance, "
                            "nom_naissance, adresse, code_postal, ville) VALUES (1, 'DUPONT', "
                            "'Jean', '1970-05-06', 'DUPONT', '1 rue Haute', '75001', 'PARIS')"));
    // Patients 1 and 2 share the first name and differ by one letter of the surname, so a search
    // for "DUP" finds both.
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (2, "
                            "'DUPOND', 'Jean')"));
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (3, "
                            "'MARTIN', 'Luc')"));
    // The consultation text holds a CRLF. memeDossier expects it shown on one line as "Toux ¤
    // Fièvre", so the page replaces the line break with a spaced U+00A4 sign.
    executer(QStringLiteral("INSERT INTO CON_CONSULTATION (code_consultation, code_patient, "
                            "date_creation, donnees) VALUES (1, 1, '2024-02-03 10:00:00', "
                            "'Toux\r\nFièvre')"));
    // A synthesis for patient 1 as well, so the merge has rows to move in more than one table.
    executer(
        QStringLiteral("INSERT INTO SYN_SYNTHESE (code_synthese, code_patient) VALUES (1, 1)"));
    return true;
}

TCPatientSmallItem TestOptFusion::patient(int code) {
    TCPatientListe l(m_ctx->contexte().Connexion());
    // The code is passed as text, the same way the search dialog accepts digits typed as a code.
    l.Charger(QString::number(code), true);
    return l.Count() ? l.Items(0) : TCPatientSmallItem();
}

void TestOptFusion::recherche_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("message");
    // Surrounding spaces do not stop the match. Codes 2 then 1 means DUPOND comes before DUPONT:
    // the rows are in name order, not code order.
    QTest::newRow("nom") << QStringLiteral("  DUP ") << QStringList{"2", "1"} << QString();
    // Digits alone are searched as a patient code, so "3" finds MARTIN only.
    QTest::newRow("code") << QStringLiteral("3") << QStringList{"3"} << QString();
    // Two letters are refused with a warning and fill no rows.
    QTest::newRow("court") << QStringLiteral("DU") << QStringList()
                           << QStringLiteral("Cette recherche retournerais trop de résultat. "
                                             "Soyez plus prècis !");
    // Blanks only: no rows and no message either.
    QTest::newRow("vide") << QStringLiteral("   ") << QStringList() << QString();
    // Text with a character outside the code page matches nothing and raises no message.
    QTest::newRow("hors page de code") << QStringLiteral("DUPΩ") << QStringList() << QString();
}

void TestOptFusion::recherche() {
    QFETCH(QString, texte);
    QFETCH(QStringList, codes);
    QFETCH(QString, message);
    if (!ouvrir(QStringLiteral("firebird-embarque")))
        return;
    // The dialog is never shown. Return in zFind must run the search without the dialog showing
    // itself.
    TfSelPatient d(m_ctx->contexte().Connexion());
    d.zFind->setText(texte);
    QTest::keyClick(d.zFind, Qt::Key_Return);
    QVERIFY(d.isHidden() || !d.isVisible());
    QStringList lus;
    for (int i = 0; i < d.lvPat->model()->rowCount(); ++i)
        lus << d.lvPat->model()->index(i, 0).data().toString();
    QCOMPARE(lus, codes);
    // Messages are joined with '|', so an empty list equals the empty expected text of the silent
    // rows.
    QCOMPARE(messages().textes().join(QLatin1Char('|')), message);
    // Only the "nom" row yields two rows. Row 1 is DUPONT (code 1), whose date 1970-05-06 appears
    // as 06/05/1970 under "Né(e) le".
    if (codes.size() == 2) {
        QCOMPARE(d.lvPat->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Né(e) le"));
        QCOMPARE(d.lvPat->model()->index(1, 3).data().toString(), QStringLiteral("06/05/1970"));
    }
}

void TestOptFusion::okSansSelection() {
    if (!ouvrir(QStringLiteral("firebird-embarque")))
        return;
    TfSelPatient d(m_ctx->contexte().Connexion());
    // Shown, unlike in recherche, so the test can check that a refused OK leaves the dialog open.
    d.show();
    d.zFind->setText(QStringLiteral("DUP"));
    d.bFind->click();
    // OK with no current row gives one warning and keeps the dialog open.
    d.bOk->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Vous devez sélectionner un dossier ou annuler")});
    QVERIFY(d.isVisible());
    // Row 1 is DUPONT, code 1, because the search lists code 2 first.
    d.lvPat->setCurrentIndex(d.lvPat->model()->index(1, 0));
    d.bOk->click();
    QCOMPARE(d.Resultat(), 1);
    QCOMPARE(d.Selection()->code_patient, 1);
}

void TestOptFusion::memeDossier() {
    if (!ouvrir(QStringLiteral("firebird-embarque")))
        return;
    // The page is deleted by the guard even if a check fails and returns early. QPointer turns
    // null if the page deletes itself, and deleting a null pointer does nothing.
    QPointer<TfOptFusion> p = new TfOptFusion(m_ctx->contexte());
    const auto liberer = qScopeGuard([&p] { delete p; });
    TfOptFusion& page = *p;
    page.show();
    // Merging is disabled until two different records are chosen.
    QVERIFY(!page.bExAppliquer->isEnabled());
    QCOMPARE(page.bExAppliquer->text(), QStringLiteral("&Fusionner"));
    TCPatientSmallItem choisi = patient(1);
    // Replaces the selection dialog. Both Sélection buttons then receive patient 1 without opening
    // a dialog, and returning true means a record was chosen.
    page.selectionnerPatient = [&](TCPatientSmallItem& p) {
        p = choisi;
        return true;
    };
    page.source.bSelection->click();
    // Choosing the source fills its identity fields and lists its one consultation, dated
    // 03/02/2024.
    QCOMPARE(page.source.zNom->text(), QStringLiteral("DUPONT"));
    QCOMPARE(page.source.zNaissance->text(), QStringLiteral("06/05/1970"));
    QCOMPARE(page.source.pCode->text(), QStringLiteral("1"));
    QCOMPARE(page.source.zVille->text(), QStringLiteral("PARIS"));
    QCOMPARE(page.source.lvConsultations->topLevelItemCount(), 1);
    QCOMPARE(page.source.lvConsultations->topLevelItem(0)->text(0), QStringLiteral("03/02/2024"));
    QCOMPARE(page.source.lvConsultations->topLevelItem(0)->text(1),
             QStringLiteral("Toux \u00A4 Fièvre"));
    // The destination gets the same record as the source. It is refused with one message, and the
    // apply button and the empty preview stay as they were.
    page.destination.bSelection->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("La source est la destination sont identique.\r\nFusion "
                                        "impossible !")});
    QVERIFY(!page.bExAppliquer->isEnabled());
    QCOMPARE(page.lvApercu->topLevelItemCount(), 0);
}

// Asked first, since it cannot be undone: "Non" (the default answer) merges nothing and the page
// stays as it was. Then run to its end, or stopped at its second step because the run is ending
// (a signal's handler marks it): then the error names that step, no success is announced, and
// both records are as they were.
void TestOptFusion::fusion_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("reponse");
    QTest::addColumn<QString>("arret"); // the step where the run ends; empty: it does not
    for (const QString& b : BasesTest::disponibles()) {
        // Three rows per available backend: accept and run to the end, decline, and accept but
        // stop at the SYNTHESES step.
        QTest::newRow(qPrintable(b)) << b << int(MsgResultat::Oui) << QString();
        QTest::newRow(qPrintable(b + QStringLiteral("/non")))
            << b << int(MsgResultat::Non) << QString();
        QTest::newRow(qPrintable(b + QStringLiteral("/arrêt")))
            << b << int(MsgResultat::Oui) << QStringLiteral("SYNTHESES");
    }
}

void TestOptFusion::fusion() {
    QFETCH(QString, base);
    QFETCH(int, reponse);
    QFETCH(QString, arret);
    if (!ouvrir(base))
        return;
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // Every row of the three tables ordered by their first column. Comparing it before and after
    // shows whether anything changed, in any table.
    const auto instantane = [&cnx] {
        QStringList tout;
        for (const char* t : {"GLB_PATIENT", "CON_CONSULTATION", "SYN_SYNTHESE"})
            tout << LignesRequete(cnx, QStringLiteral("SELECT * FROM ") + QLatin1String(t) +
                                           QStringLiteral(" ORDER BY 1"));
        return tout;
    };
    const QStringList avant = instantane();
    QPointer<TfOptFusion> p = new TfOptFusion(m_ctx->contexte());
    const auto liberer = qScopeGuard([&p] { delete p; });
    TfOptFusion& page = *p;
    page.show();
    // true sets the source (patient 1) and false the destination (patient 2). The question below
    // names them in that order.
    page.Choisir(patient(1), true);
    page.Choisir(patient(2), false);
    QVERIFY(page.bExAppliquer->isEnabled());
    // What will move, before anything moves.
    QCOMPARE(page.lvApercu->topLevelItemCount(), 28);
    QCOMPARE(page.lvApercu->topLevelItem(0)->text(1), QStringLiteral("CON_CONSULTATION"));
    QCOMPARE(page.lvApercu->topLevelItem(0)->text(2), QStringLiteral("1"));
    QCOMPARE(page.lvApercu->topLevelItem(1)->text(2), QStringLiteral("1"));
    QCOMPARE(page.lvApercu->topLevelItem(27)->text(3), QStringLiteral("1"));
    // The preview shows the steps as they run.
    QStringList etapes;
    // Each step made current in the preview is recorded. When its name equals arret, the handler
    // signals the stop, so the merge meets it during that step.
    connect(page.lvApercu, &QTreeWidget::currentItemChanged, &page,
            [&etapes, &arret](QTreeWidgetItem* ligne) {
                etapes << ligne->text(0);
                if (ligne->text(0) == arret)
                    Application::signalerArret();
            });
    // For the decline row nothing is queued, so the question gets its default answer.
    if (reponse == MsgResultat::Oui)
        messages().reponses.enqueue(reponse);
    page.bExAppliquer->click();
    // Message 0 is the confirmation: a yes/no question with the second button as default. It is
    // removed so the checks below see only what came after it.
    QCOMPARE(messages().messages.value(0).texte, kQuestionFusion);
    QCOMPARE(messages().messages.value(0).drapeaux,
             MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question);
    messages().messages.removeFirst();
    // Declined: no step ran, no other message appeared, the data is unchanged and the button is
    // still enabled.
    if (reponse == MsgResultat::Non) {
        QVERIFY(etapes.isEmpty());
        QVERIFY(messages().messages.isEmpty());
        QCOMPARE(instantane(), avant);
        QVERIFY(page.bExAppliquer->isEnabled());
        // Lets posted events run, so a deferred close would have happened before the page is
        // checked as still visible.
        QTest::qWait(0);
        QVERIFY(p && p->isVisible());
        return;
    }
    // Whether completed or stopped, the button is disabled and no transaction is left open on the
    // connection.
    QVERIFY(!page.bExAppliquer->isEnabled());
    QVERIFY(!cnx.DansTransaction());
    if (!arret.isEmpty()) {
        // The stop lands on the second step. There is one error naming it, no success message, and
        // the tables are exactly as before.
        QCOMPARE(etapes, (QStringList{QStringLiteral("CONSULTATIONS"), arret}));
        QVERIFY(messages().messages.isEmpty());
        QCOMPARE(messages().erreurs.size(), 1);
        QCOMPARE(messages().erreurs.first().texte,
                 QStringLiteral("Une erreur est survenue dans le module <fOptFusion> à "
                                "l'emplacement <TfOptFusion.Fusionner>\r\n"
                                "Erreur lors de la fusion des 2 dossiers.\r\nEtape : ") +
                     arret +
                     QStringLiteral("\r\nAucun des deux dossiers n'a été modifié.\r\nDétails : "
                                    "Opération annulée"));
        QCOMPARE(instantane(), avant);
        return;
    }
    // 26 steps are recorded against 28 preview rows, and the last row ends as the current item.
    QCOMPARE(etapes.size(), 26);
    QCOMPARE(page.lvApercu->currentItem(), page.lvApercu->topLevelItem(27));
    QCOMPARE(messages().textes(), QStringList{QStringLiteral("La fusion s'est bien déroulée !")});
    // The source record is gone, the unrelated patient 3 remains, and the consultation now belongs
    // to code 2.
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1")),
             QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT code_patient FROM CON_CONSULTATION")),
             QStringList{QStringLiteral("2")});
    // The page closes once the handler has returned.
    QTRY_VERIFY(!p || !p->isVisible());
}

// The source deleted by another station after it was chosen: the error names the step, and
// nothing changed.
void TestOptFusion::echec() {
    if (!ouvrir(QStringLiteral("firebird-embarque")))
        return;
    QPointer<TfOptFusion> p = new TfOptFusion(m_ctx->contexte());
    const auto liberer = qScopeGuard([&p] { delete p; });
    TfOptFusion& page = *p;
    page.show();
    page.Choisir(patient(1), true);
    page.Choisir(patient(2), false);
    // The source is deleted through the same connection after both records were chosen, so the
    // page still shows it.
    executer(QStringLiteral("DELETE FROM GLB_PATIENT WHERE code_patient = 1"));
    messages().reponses.enqueue(MsgResultat::Oui);
    page.bExAppliquer->click();
    // Only the confirmation was shown. It is cleared so the final check can prove that no success
    // message followed.
    QCOMPARE(messages().textes(), QStringList{kQuestionFusion});
    messages().messages.clear();
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs.first().emplacement, QStringLiteral("TfOptFusion.Fusionner"));
    QCOMPARE(messages().erreurs.first().texte,
             QStringLiteral("Une erreur est survenue dans le module <fOptFusion> à l'emplacement "
                            "<TfOptFusion.Fusionner>\r\n"
                            "Erreur lors de la fusion des 2 dossiers.\r\nEtape : Vérification des "
                            "dossiers\r\nAucun des deux dossiers n'a été modifié.\r\nDétails : Le "
                            "dossier source (code 1) n'existe pas : il a peut-être été supprimé "
                            "depuis un autre poste."));
    QVERIFY(messages().messages.isEmpty());
    // The consultation still belongs to patient 1: the failed merge moved nothing.
    QCOMPARE(LignesRequete(m_ctx->contexte().Connexion(),
                           QStringLiteral("SELECT code_patient FROM CON_CONSULTATION")),
             QStringList{QStringLiteral("1")});
}

// However the page is left with two records chosen, nothing is merged and nothing is asked:
// only "&Fusionner" merges. "&Fermer" is not offered.
void TestOptFusion::sortieSansFusion_data() {
    QTest::addColumn<QString>("sortie");
    // Four ways out: the two page buttons, another page on the navigation bar, and closing the
    // main window.
    for (const char* s : {"&Annuler", "&Fermer", "barre de navigation", "fermeture de la fenêtre"})
        QTest::newRow(s) << QString::fromUtf8(s);
}

void TestOptFusion::sortieSansFusion() {
    QFETCH(QString, sortie);
    if (!ouvrir(QStringLiteral("firebird-embarque")))
        return;
    TDoublesPlateforme doubles;
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // Patient codes and names plus consultation owners. Enough to see a merge: a deleted patient
    // or a moved consultation.
    const auto instantane = [&cnx] {
        return LignesRequete(cnx, QStringLiteral("SELECT code_patient, nom FROM GLB_PATIENT "
                                                 "ORDER BY 1")) +
               LignesRequete(cnx, QStringLiteral("SELECT code_patient FROM CON_CONSULTATION"));
    };
    const QStringList avant = instantane();
    // The merge page and a second page on the same bar page.
    QList<TEntreeNavigation> table = TableNavigation();
    const TEntreeNavigation* fusion = nullptr;
    TEntreeNavigation* autre = nullptr;
    // Every entry except the merge page loses its factory, so the main window can only build that
    // page and the one given a factory below.
    for (TEntreeNavigation& e : table) {
        if (e.classe == QLatin1String("TfOptFusion"))
            fusion = &e;
        else
            e.fabrique = nullptr;
    }
    QVERIFY(fusion);
    // The first other entry on the merge page's bar page becomes the page to navigate to.
    for (TEntreeNavigation& e : table)
        if (!autre && e.pageBarre == fusion->pageBarre && &e != fusion)
            autre = &e;
    QVERIFY(autre);
    // This entry builds a plain generic form, so navigating to it must replace the merge page.
    autre->fabrique = [](TContexte&, QWidget* proprietaire) {
        return new TfOptGenericForm(proprietaire);
    };
    // The window keeps a pointer to table. f is declared after table, so it is destroyed first.
    auto f = std::make_unique<TfMain>(m_ctx->contexte(), &table);
    m_ctx->contexte().SuperviseurDeverrouille = true;
    // tStart's signals are blocked so whatever it triggers does not run during the test.
    f->tStart->blockSignals(true);
    f->resize(1024, 700);
    f->show();
    f->ActiverNavigation();
    // The bar page is selected before the button is clicked, as a user would do.
    f->nbMain->setCurrentIndex(fusion->pageBarre);
    f->ClicBouton(fusion->bouton);
    QPointer<TfOptFusion> page = qobject_cast<TfOptFusion*>(f->PageAffichee());
    QVERIFY(page);
    // Fermer is hidden and Annuler is shown on this page.
    QVERIFY(!page->bExClose->isVisibleTo(page));
    QVERIFY(page->bExCancel->isVisibleTo(page));
    page->Choisir(patient(1), true);
    page->Choisir(patient(2), false);
    QVERIFY(page->bExAppliquer->isEnabled());
    // Were a question asked, it would be answered "Oui".
    messages().reponses.enqueue(MsgResultat::Oui);
    if (sortie == QLatin1String("&Annuler")) {
        page->bExCancel->click();
    } else if (sortie == QLatin1String("&Fermer")) {
        page->bExClose->click();
    } else if (sortie == QLatin1String("barre de navigation")) {
        QToolButton* b = f->BoutonNavigation(autre->pageBarre, autre->bouton);
        QVERIFY(b);
        b->click();
        QCOMPARE(QString::fromLatin1(f->PageAffichee()->metaObject()->className()),
                 QStringLiteral("TfOptGenericForm"));
    } else {
        // The window is closed and then destroyed, so its pages go with it.
        f->close();
        f.reset();
    }
    // Runs pending deleteLater calls. QTRY_VERIFY then waits until the QPointer reports the page
    // deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!page);
    // On failure, the unexpected messages are printed joined with '|'.
    QVERIFY2(messages().textes().isEmpty(), qPrintable(messages().textes().join(u'|')));
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(instantane(), avant);
}

QTEST_MAIN(TestOptFusion)
#include "tst_optfusion.moc"
