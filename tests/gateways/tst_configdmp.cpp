// The DMP configuration dialog driven like a user: the code lists of the program's folder, the
// configuration text, the checks of "Enregistrer", the access test and the template update
// against the stand-in client, the card's situations through the stand-in card tool.

#include "../users/AttenteDialogue.h"

#include "core/CCnxParam.h"
#include "core/CConnexion.h"
#include "gateways/ConfigDMP.h"
#include "platform/ClientDMP.h"
#include "settings/COptionEx.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "ui/CodePorteur.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A full configuration with CRLF line ends, in the exact text TexteConfiguration produces;
// relecture() requires the round trip to give it back unchanged.
const QString kTexteComplet = QStringLiteral(
    "[STRUCTURE]\r\nStructIdNat=3751234567\r\nStructName=Cabinet du Dr Martin\r\n"
    "secteurActiviteCode=SA07\r\nsecteurActiviteOID=1.2.250.1.71.4.2.4\r\n"
    "secteurActiviteDisplayName=Cabinet individuel\r\n[MEDECIN]\r\nfamily=MARTIN\r\n"
    "given=Élodie\r\nPSIdNat=810001234567\r\nauthorSpecialtyPrefix=G15\r\n"
    "practiceSettingCode=DOMICILE\r\npracticeSettingOID=1.2.250.1.213.1.1.4.9\r\n"
    "practiceSettingDisplayName=Soins à domicile\r\nsubjectRole1Code=SECRETARIAT_MEDICAL\r\n"
    "subjectRole1OID=1.2.250.1.213.1.1.4.6\r\nsubjectRole1DisplayName=Secrétariat médical\r\n"
    "subjectRole2Code=NR\r\nsubjectRole2OID=\r\nsubjectRole2DisplayName=<non renseigné>\r\n");

// The item texts of a combo box, in their order.
QStringList libelles(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l.append(c->itemText(i));
    return l;
}

// Read as Latin-1. A file that cannot be opened gives a null QString, so comparisons against it
// fail.
QString lireFichier(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class TestConfigDMP : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void ouverture();
    void relecture();
    void enregistrer_data();
    void enregistrer();
    void editerConfiguration();
    void bibliothequePresente();
    void tester_data();
    void tester();
    void modele();
    void modeleSansReponse();
    void modeleLienPlante();
    void carte();
    void codeCarte_data();
    void codeCarte();
    void outilCarteBloque();
    void listesIncompletes();
    void listesInstallees();

private:
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
    // m_programme and m_serveur are recreated for each test in init(); m_temporaire lives for the
    // whole run.
    std::unique_ptr<QTemporaryDir> m_programme, m_temporaire, m_serveur;

    QString dansProgramme(const QString& nom) const { return m_programme->filePath(nom); }
    TServiceMessagesScripte& messages() { return m_ctx->messages(); }
    // Looks up a child by object name. When it is absent, a warning naming it is printed before
    // null is returned.
    template <class T> T* controle(QWidget& w, const char* nom) {
        T* c = w.findChild<T*>(QLatin1String(nom));
        if (!c)
            qWarning("contrôle absent : %s", nom);
        return c;
    }
    void capturer(QWidget& w, const QString& nom);
};

void TestConfigDMP::initTestCase() {
    // The doubles are created first, so the test context sees the temporary folder they provide.
    m_doubles = std::make_unique<TDoublesPlateforme>();
    // The station's temporary folder is known to the context for the whole run.
    m_temporaire = std::make_unique<QTemporaryDir>();
    m_doubles->shell.dossierTemporaireValeur = m_temporaire->path();
    m_ctx = TContexteTest::surNouvelleBase(QStringLiteral("firebird-embarque"));
    QVERIFY(m_ctx);
}

void TestConfigDMP::cleanupTestCase() {
    // Torn down in reverse order: the context goes before the doubles it uses.
    m_ctx.reset();
    m_doubles.reset();
    m_temporaire.reset();
}

// A program's folder with the client library, its host, the card tool and the terminologies.
void TestConfigDMP::init() {
    m_programme = std::make_unique<QTemporaryDir>();
    m_serveur = std::make_unique<QTemporaryDir>();
    m_doubles->shell.dossierApplicationValeur = m_programme->path();
    // The server folder is fresh for each test; the template files go into its DMP subfolder.
    m_ctx->contexte().Connexion().Params().ServerDir = m_serveur->path();
    // The library, the card tool and the host are links to the built files.
    QFile::link(QStringLiteral(DMP_FAUX "/libTavDMP.so"), dansProgramme("libTavDMP.so"));
    QFile::link(QStringLiteral(DMP_FAUX "/tavcryptolib"), dansProgramme("tavcryptolib"));
    QFile::link(QStringLiteral(DMP_HOTE), dansProgramme("tavdmp-hote"));
    const QDir terminologies(QStringLiteral(TERMINOLOGIES));
    for (const QString& nom : terminologies.entryList({QStringLiteral("ASIP-SANTE_*")}))
        QVERIFY(QFile::copy(terminologies.filePath(nom), dansProgramme(nom)));
    qputenv("TAVDMP_FAUX", "NF");
    qunsetenv("TAVDMP_FAUX_DATE");
    qunsetenv("TAVCRYPTO_FAUX");
    // Messages left by an earlier test are cleared.
    messages().vider();
}

void TestConfigDMP::cleanup() {
    // The default factories are restored, so a factory set by tester() or outilCarteBloque() does
    // not reach the next test.
    ClientDMP::DefinirFabriqueClient(nullptr);
    ClientDMP::DefinirFabriqueOutilCarte(nullptr);
}

void TestConfigDMP::capturer(QWidget& w, const QString& nom) {
    QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES));
    w.grab().save(QStringLiteral(TAVADMIN_CAPTURES "/") + nom + QStringLiteral(".png"));
}

void TestConfigDMP::ouverture() {
    // An empty configuration: no sector or main profile is chosen, the practice defaults to
    // Ambulatoire and the prefix to G15. The lists appear sorted by label.
    TFConfigDMP dlg(m_ctx->contexte());
    dlg.ChargerConfiguration(QString());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("DMP - Configuration"));
    QCOMPARE(controle<QLabel>(dlg, "lblTitre")->text(),
             QStringLiteral("Configuration de l'accès au DMP"));
    QCOMPARE(controle<QPushButton>(dlg, "btnCPS")->text(), QStringLiteral("Config. auto."));
    QCOMPARE(controle<QPushButton>(dlg, "btnCPS")->toolTip(),
             QStringLiteral("Configuration avec praticien de la carte CPS"));
    QCOMPARE(controle<QPushButton>(dlg, "BtGetTemplatePDF")->text(),
             QStringLiteral("Télécharger le modèle de document à remettre au patient"));
    auto* secteur = controle<QComboBox>(dlg, "cbSecteurActivite");
    QCOMPARE(libelles(secteur),
             QStringList({"Cabinet de groupe", "Cabinet individuel", "Centre de santé",
                          "Etablissement privé non PSPH", "Etablissement public de santé",
                          "Exercice en société", "Laboratoire de biologie médicale",
                          "Maison de santé pluriprofessionnelle"}));
    QCOMPARE(secteur->currentIndex(), -1);
    auto* pratique = controle<QComboBox>(dlg, "cbPratique");
    QCOMPARE(pratique->currentText(), QStringLiteral("Ambulatoire"));
    auto* profil = controle<QComboBox>(dlg, "cbProfilPrincipal");
    QCOMPARE(libelles(profil),
             QStringList({"Chirurgien-Dentiste", "Infirmier", "Médecin", "Patient", "Pharmacien",
                          "Sage-Femme", "Secrétariat médical"}));
    QCOMPARE(profil->currentIndex(), -1);
    auto* detaille = controle<QComboBox>(dlg, "cbProfilDetaille");
    QCOMPARE(libelles(detaille).first(), QStringLiteral("<non renseigné>"));
    QCOMPARE(detaille->count(), 6);
    QCOMPARE(controle<QLineEdit>(dlg, "edtPrefixe")->text(), QStringLiteral("G15"));
    QVERIFY(messages().messages.isEmpty());
    QVERIFY(messages().erreurs.isEmpty());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Every label and button shows its whole text.
    for (auto* b : dlg.findChildren<QPushButton*>())
        if (b->isVisible())
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    capturer(dlg, QStringLiteral("TFConfigDMP"));
}

// A saved configuration reopens with the same entries, found by their codes, and gives the
// same text back.
void TestConfigDMP::relecture() {
    TFConfigDMP dlg(m_ctx->contexte());
    // The configuration is loaded from codes (SA07, DOMICILE, SECRETARIAT_MEDICAL, NR), and each
    // list shows the entry with that code.
    dlg.ChargerConfiguration(kTexteComplet);
    QCOMPARE(controle<QComboBox>(dlg, "cbSecteurActivite")->currentText(),
             QStringLiteral("Cabinet individuel"));
    QCOMPARE(controle<QComboBox>(dlg, "cbPratique")->currentText(),
             QStringLiteral("Soins à domicile"));
    QCOMPARE(controle<QComboBox>(dlg, "cbProfilPrincipal")->currentText(),
             QStringLiteral("Secrétariat médical"));
    QCOMPARE(controle<QComboBox>(dlg, "cbProfilDetaille")->currentText(),
             QStringLiteral("<non renseigné>"));
    QCOMPARE(controle<QLineEdit>(dlg, "edtPrenom")->text(), QStringLiteral("Élodie"));
    QCOMPARE(dlg.TexteConfiguration(), kTexteComplet);
}

// Each row leaves one list without a choice and gives the one message expected; the complete row
// expects none.
void TestConfigDMP::enregistrer_data() {
    QTest::addColumn<QString>("vide"); // the list left without a choice
    QTest::addColumn<QString>("message");
    QTest::newRow("complet") << QString() << QString();
    QTest::newRow("secteur") << "cbSecteurActivite"
                             << "Veuillez indiquer le secteur d'activité de la structure";
    QTest::newRow("pratique") << "cbPratique"
                              << "Veuillez indiquer la pratique du médecin";
    QTest::newRow("profil principal") << "cbProfilPrincipal"
                                      << "Veuillez indiquer le profil principal du médecin médecin";
    QTest::newRow("profil détaillé") << "cbProfilDetaille"
                                     << "Veuillez indiquer le profil détaillé du médecin médecin";
}

void TestConfigDMP::enregistrer() {
    QFETCH(QString, vide);
    QFETCH(QString, message);
    TFConfigDMP dlg(m_ctx->contexte());
    dlg.ChargerConfiguration(kTexteComplet);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    if (!vide.isEmpty())
        dlg.findChild<QComboBox*>(vide)->setCurrentIndex(-1);
    QTest::mouseClick(controle<QPushButton>(dlg, "BtSave"), Qt::LeftButton);
    if (message.isEmpty()) {
        // A complete configuration closes the dialog as accepted and shows no message.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(messages().messages.isEmpty());
        return;
    }
    // A refused save keeps the dialog open, shows one error titled "Erreur" and puts the focus on
    // the empty list.
    QVERIFY(dlg.isVisible());
    QCOMPARE(messages().textes(), QStringList{message});
    QCOMPARE(messages().messages.at(0).titre, QStringLiteral("Erreur"));
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QComboBox*>(vide));
}

// What the user page calls: "Enregistrer" replaces the text, "Annuler" leaves it.
void TestConfigDMP::editerConfiguration() {
    // The text holds only codes; saving fills in the rest.
    QString texte = QStringLiteral("[MEDECIN]\r\nsubjectRole1Code=10\r\nsubjectRole2Code=SM26\r\n"
                                   "[STRUCTURE]\r\nsecteurActiviteCode=SA05\r\n");
    {
        // The callback changes the name and cancels: EditerConfigurationDMP returns false and the
        // text is left as it was.
        TAttenteDialogue<TFConfigDMP> annuler([](TFConfigDMP* d) {
            d->findChild<QLineEdit*>(QStringLiteral("edtNom"))->setText(QStringLiteral("X"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BtCancel")),
                              Qt::LeftButton);
        });
        const QString avant = texte;
        QVERIFY(!EditerConfigurationDMP(nullptr, m_ctx->contexte(), texte));
        QCOMPARE(annuler.fois(), 1);
        QCOMPARE(texte, avant);
    }
    TAttenteDialogue<TFConfigDMP> enregistrer([](TFConfigDMP* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtNom"))->setText(QStringLiteral("DURAND"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BtSave")), Qt::LeftButton);
        // If the save is refused the dialog is rejected, so the modal call returns.
        if (d->isVisible())
            d->reject(); // refused: the test fails below instead of waiting
    });
    QVERIFY(EditerConfigurationDMP(nullptr, m_ctx->contexte(), texte));
    QCOMPARE(enregistrer.fois(), 1);
    QVERIFY(texte.contains(QLatin1String("\r\nfamily=DURAND\r\n")));
    // From the code SA05, saving adds the matching OID and display name. The practice, absent from
    // the text, is saved as AMBULATOIRE, and subjectRole2Code keeps SM26.
    QVERIFY(texte.contains(QStringLiteral("\r\nsecteurActiviteCode=SA05\r\nsecteurActiviteOID="
                                          "1.2.250.1.71.4.2.4\r\nsecteurActiviteDisplayName="
                                          "Centre de santé\r\n")));
    QVERIFY(texte.contains(QLatin1String("\r\nsubjectRole2Code=SM26\r\n")));
    QVERIFY(texte.contains(QLatin1String("\r\npracticeSettingCode=AMBULATOIRE\r\n")));
}

void TestConfigDMP::bibliothequePresente() {
    QVERIFY(BibliothequeDMPPresente());
    // Whether the library is present depends only on libTavDMP.so in the program folder.
    QFile::remove(dansProgramme("libTavDMP.so"));
    QVERIFY(!BibliothequeDMPPresente());
}

void TestConfigDMP::tester_data() {
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("message");
    // Each scenario gives the title and message the access test must show. NF, meaning no record
    // for the identifier, counts as a success, like active.
    const QString bravo = QStringLiteral(
        "Bravo, votre poste de travail est parfaitement configuré pour accèder au DMP");
    QTest::newRow("NF") << QByteArray("NF") << "Succès" << bravo;
    QTest::newRow("active") << QByteArray("active") << "Succès" << bravo;
    QTest::newRow("refus") << QByteArray("refus") << "Résultat du test"
                           << "DMPAccessDenied : Accès refusé par l'hébergeur";
    QTest::newRow("certificats") << QByteArray("certificats") << "Résultat du test"
                                 << "Certificat de la carte CPS expiré";
    QTest::newRow("carte absente") << QByteArray("carte") << "Résultat du test"
                                   << "Error certificatSelect, carte absente du lecteur";
    QTest::newRow("client bloqué") << QByteArray("attente") << "Résultat du test"
                                   << "Le client DMP ne répond pas (délai de 1 s dépassé) : il a "
                                      "été arrêté.";
}

void TestConfigDMP::tester() {
    QFETCH(QByteArray, scenario);
    QFETCH(QString, titre);
    QFETCH(QString, message);
    qputenv("TAVDMP_FAUX", scenario);
    // The host is given a 1000 ms delay, so attente fails after one second, as its message says,
    // instead of waiting ten minutes.
    ClientDMP::DefinirFabriqueClient([] {
        return std::make_unique<ClientDMP::TClientDMPHote>(QStringLiteral(DMP_HOTE),
                                                           ClientDMP::CheminBibliotheque(), 1000);
    });
    TFConfigDMP dlg(m_ctx->contexte());
    dlg.ChargerConfiguration(kTexteComplet);
    QTest::mouseClick(controle<QPushButton>(dlg, "BtTest"), Qt::LeftButton);
    QCOMPARE(messages().textes(), QStringList{message});
    QCOMPARE(messages().messages.at(0).titre, titre);
    // The busy cursor is removed whatever the outcome.
    QVERIFY(!QApplication::overrideCursor());
}

// The template update, end to end: a first check downloads, a second one finds it current, a
// new dialog reads the description saved in the server folder, a newer template downloads again.
void TestConfigDMP::modele() {
    const QString dossier = m_serveur->filePath(QStringLiteral("DMP"));
    qputenv("TAVDMP_FAUX_DATE", "20250102");
    {
        TFConfigDMP dlg(m_ctx->contexte());
        QTest::mouseClick(controle<QPushButton>(dlg, "BtGetTemplatePDF"), Qt::LeftButton);
        // The first check downloads the template.
        QCOMPARE(messages().textes(), QStringList{"Une mise à jour a été téléchargée"});
        QCOMPARE(messages().messages.at(0).titre, QStringLiteral("Modèle PDF"));
        QVERIFY(lireFichier(dossier + QStringLiteral("/asipPDF.pdf"))
                    .startsWith(QLatin1String("%PDF-1.4\n% modele factice "
                                              "https://dmp.exemple/asipPDF-20250102.pdf")));
        // The description saved is exactly the data the client answered.
        QCOMPARE(lireFichier(dossier + QStringLiteral("/asipPDF.ini")),
                 QStringLiteral("[TD1_5]\r\ndate_maj=20250102\r\nurl=https://dmp.exemple/"
                                "asipPDF-20250102.pdf\r\n"));
        messages().vider();
        QTest::mouseClick(controle<QPushButton>(dlg, "BtGetTemplatePDF"), Qt::LeftButton);
        // The same date a second time counts as current.
        QCOMPARE(messages().textes(),
                 QStringList{"Vous disposez déjà de la dernière version du modèle"});
    }
    // With the PDF removed, a new dialog still finds the template current: the decision rests on
    // the saved description alone.
    QFile::remove(dossier + QStringLiteral("/asipPDF.pdf"));
    messages().vider();
    {
        TFConfigDMP dlg(m_ctx->contexte());
        QTest::mouseClick(controle<QPushButton>(dlg, "BtGetTemplatePDF"), Qt::LeftButton);
        QCOMPARE(messages().textes(),
                 QStringList{"Vous disposez déjà de la dernière version du modèle"});
        QVERIFY(!QFile::exists(dossier + QStringLiteral("/asipPDF.pdf")));
    }
    messages().vider();
    // A newer date makes the template download again.
    qputenv("TAVDMP_FAUX_DATE", "20250301");
    TFConfigDMP dlg(m_ctx->contexte());
    QTest::mouseClick(controle<QPushButton>(dlg, "BtGetTemplatePDF"), Qt::LeftButton);
    QCOMPARE(messages().textes(), QStringList{"Une mise à jour a été téléchargée"});
    QVERIFY(
        lireFichier(dossier + QStringLiteral("/asipPDF.ini")).contains(QLatin1String("20250301")));
}

// A link planted as "asipPDF.ini" in the shared server folder is replaced by the description;
// the file it pointed to is left alone.
void TestConfigDMP::modeleLienPlante() {
    const QString dossier = m_serveur->filePath(QStringLiteral("DMP"));
    QVERIFY(QDir().mkpath(dossier));
    const QString dehors = m_programme->filePath(QStringLiteral("dehors.ini"));
    QFile f(dehors);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[autre]\r\ncle=valeur\r\n");
    f.close();
    // asipPDF.ini is made a link to a file outside the server folder.
    QVERIFY(QFile::link(dehors, dossier + QStringLiteral("/asipPDF.ini")));
    qputenv("TAVDMP_FAUX_DATE", "20250102");
    TFConfigDMP dlg(m_ctx->contexte());
    QTest::mouseClick(controle<QPushButton>(dlg, "BtGetTemplatePDF"), Qt::LeftButton);
    QCOMPARE(messages().textes(), QStringList{"Une mise à jour a été téléchargée"});
    // After the update the description is a regular file, not the link.
    QVERIFY(!QFileInfo(dossier + QStringLiteral("/asipPDF.ini")).isSymLink());
    QCOMPARE(lireFichier(dossier + QStringLiteral("/asipPDF.ini")),
             QStringLiteral("[TD1_5]\r\ndate_maj=20250102\r\nurl=https://dmp.exemple/"
                            "asipPDF-20250102.pdf\r\n"));
    // The file the link pointed to keeps its content.
    QCOMPARE(lireFichier(dehors), QStringLiteral("[autre]\r\ncle=valeur\r\n"));
}

// A refused update says nothing and writes nothing; a client that hangs says why.
void TestConfigDMP::modeleSansReponse() {
    qputenv("TAVDMP_FAUX", "maj-echec");
    {
        TFConfigDMP dlg(m_ctx->contexte());
        QTest::mouseClick(controle<QPushButton>(dlg, "BtGetTemplatePDF"), Qt::LeftButton);
        // A failed update check shows nothing and writes no description.
        QVERIFY(messages().messages.isEmpty());
        QVERIFY(!QFile::exists(m_serveur->filePath(QStringLiteral("DMP/asipPDF.ini"))));
    }
    qputenv("TAVDMP_FAUX", "certificats");
    TFConfigDMP dlg(m_ctx->contexte());
    QTest::mouseClick(controle<QPushButton>(dlg, "BtGetTemplatePDF"), Qt::LeftButton);
    // A certificate failure stops the update with the same title as the access test.
    QCOMPARE(messages().textes(), QStringList{"Certificat de la carte CPS expiré"});
    QCOMPARE(messages().messages.at(0).titre, QStringLiteral("Résultat du test"));
}

// The card's situations: the holder's code typed in the PIN window, the tool's result read and
// deleted, a situation chosen fills the fields through the card mappings.
void TestConfigDMP::carte() {
    TFConfigDMP dlg(m_ctx->contexte());
    dlg.ChargerConfiguration(QString());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The PIN window must say it is the first attempt. The code 1234 is the one the card tool
    // accepts.
    TAttenteDialogue<TfCodePorteur> code([](TfCodePorteur* d) {
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("lblCodePorteur"))->text(),
                 QStringLiteral("Code porteur - première tentative"));
        QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("edtCodePorteur")),
                         QStringLiteral("1234"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnCodePorteur")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(controle<QPushButton>(dlg, "btnCPS"), Qt::LeftButton);
    QCOMPARE(code.fois(), 1);
    auto* panneau = controle<QFrame>(dlg, "pnlSituation");
    QVERIFY(panneau->isVisible());
    QVERIFY(!controle<QLabel>(dlg, "lblLectureCarte")->isVisible());
    auto* situations = controle<QListWidget>(dlg, "lbSituations");
    // Two situations are read from the card, each listed as holder name then structure name.
    QCOMPARE(situations->count(), 2);
    QCOMPARE(situations->item(1)->text(),
             QStringLiteral("MARTIN Élodie - Centre de santé des Lilas"));
    // The tool's result file is deleted after reading, both in the station's temporary folder and
    // in the temporary path of the options.
    QCOMPARE(QDir(m_temporaire->path())
                 .entryList({QStringLiteral("cps.ini")}, QDir::Files, QDir::NoSort),
             QStringList());
    QVERIFY(
        !QFile::exists(m_ctx->contexte().LocaleOption().GetTempPath() + QStringLiteral("cps.ini")));
    situations->setCurrentRow(1);
    capturer(dlg, QStringLiteral("TFConfigDMP-situations"));
    // Choosing the second situation hides the panel and fills the structure and practitioner
    // fields from the card's values.
    QTest::mouseClick(controle<QPushButton>(dlg, "BtSelectSituation"), Qt::LeftButton);
    QVERIFY(!panneau->isVisible());
    QCOMPARE(controle<QLineEdit>(dlg, "edtStructName")->text(),
             QStringLiteral("Centre de santé des Lilas"));
    QCOMPARE(controle<QLineEdit>(dlg, "edtStructIdNat")->text(), QStringLiteral("3759876543"));
    QCOMPARE(controle<QComboBox>(dlg, "cbSecteurActivite")->currentText(),
             QStringLiteral("Centre de santé"));
    QCOMPARE(controle<QLineEdit>(dlg, "edtNom")->text(), QStringLiteral("MARTIN"));
    QCOMPARE(controle<QLineEdit>(dlg, "edtPrenom")->text(), QStringLiteral("Élodie"));
    QCOMPARE(controle<QLineEdit>(dlg, "edtPSIdNat")->text(), QStringLiteral("810001234567"));
    QCOMPARE(controle<QComboBox>(dlg, "cbProfilPrincipal")->currentText(),
             QStringLiteral("Médecin"));
    // The profiles come from the profession and qualification read from the card.
    QCOMPARE(controle<QComboBox>(dlg, "cbProfilDetaille")->currentText(),
             QStringLiteral("Qualifié en Médecine Générale (SM)"));
    QVERIFY(messages().messages.isEmpty());
}

void TestConfigDMP::codeCarte_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("fenetreFermee");
    // A three-character code leaves the PIN window open; a five-character code closes it without
    // starting the tool.
    QTest::newRow("trois caractères: la fenêtre reste") << "123" << false;
    QTest::newRow("cinq caractères: fermée, rien ne démarre") << "12345" << true;
}

void TestConfigDMP::codeCarte() {
    QFETCH(QString, code);
    QFETCH(bool, fenetreFermee);
    TFConfigDMP dlg(m_ctx->contexte());
    bool resteOuverte = false;
    TAttenteDialogue<TfCodePorteur> saisie([&](TfCodePorteur* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("edtCodePorteur")), code);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnCodePorteur")),
                          Qt::LeftButton);
        // When the window stays open it is rejected, so the click on btnCPS returns.
        resteOuverte = d->isVisible();
        if (resteOuverte)
            d->reject();
    });
    QTest::mouseClick(controle<QPushButton>(dlg, "btnCPS"), Qt::LeftButton);
    QCOMPARE(saisie.fois(), 1);
    QCOMPARE(resteOuverte, !fenetreFermee);
    // Either way no situation panel shows and no message appears.
    QVERIFY(controle<QFrame>(dlg, "pnlSituation")->isHidden());
    QVERIFY(messages().messages.isEmpty());
}

void TestConfigDMP::outilCarteBloque() {
    // The card tool never ends; the factory gives it a 1000 ms delay.
    qputenv("TAVCRYPTO_FAUX", "attente");
    ClientDMP::DefinirFabriqueOutilCarte([this] {
        return std::make_unique<ClientDMP::TOutilCarteProcessus>(dansProgramme("tavcryptolib"),
                                                                 1000);
    });
    TFConfigDMP dlg(m_ctx->contexte());
    TAttenteDialogue<TfCodePorteur> saisie([](TfCodePorteur* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("edtCodePorteur")),
                         QStringLiteral("1234"));
        // Return in the code field validates like the button.
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("edtCodePorteur")), Qt::Key_Return);
    });
    QTest::mouseClick(controle<QPushButton>(dlg, "btnCPS"), Qt::LeftButton);
    QCOMPARE(messages().textes(),
             QStringList{"L'outil de lecture de la carte ne répond pas (délai de 1 s dépassé) : "
                         "il a été arrêté."});
    QCOMPARE(messages().messages.at(0).titre, QStringLiteral("Erreur"));
    QVERIFY(controle<QFrame>(dlg, "pnlSituation")->isHidden());
    // The busy cursor is removed after the timeout.
    QVERIFY(!QApplication::overrideCursor());
}

// An installed program reads the lists in the installation's data folder, not beside the
// executable in the system's bin folder.
void TestConfigDMP::listesInstallees() {
    QTemporaryDir racine;
    const QDir r(racine.path());
    QVERIFY(r.mkpath(QStringLiteral("usr/bin")));
    QVERIFY(r.mkpath(QStringLiteral("usr/share/tavadmin")));
    const QDir terminologies(QStringLiteral(TERMINOLOGIES));
    for (const QString& nom : terminologies.entryList({QStringLiteral("ASIP-SANTE_*")})) {
        QVERIFY(QFile::copy(terminologies.filePath(nom), r.filePath("usr/bin/" + nom)));
        // ASIP-SANTE_X01.tab exists only beside the executable. The missing-file message naming
        // the share folder shows the lists are read from there.
        if (nom != QLatin1String("ASIP-SANTE_X01.tab"))
            QVERIFY(
                QFile::copy(terminologies.filePath(nom), r.filePath("usr/share/tavadmin/" + nom)));
    }
    m_doubles->shell.dossierApplicationValeur = r.filePath(QStringLiteral("usr/bin"));
    TFConfigDMP dlg(m_ctx->contexte());
    QCOMPARE(messages().textes(),
             QStringList{"Les listes de codes du DMP sont incomplètes :\r\n"
                         "Fichier de terminologie introuvable : " +
                         r.filePath(QStringLiteral("usr/share/tavadmin/ASIP-SANTE_X01.tab"))});
    // The other lists are still read from the share folder.
    QCOMPARE(controle<QComboBox>(dlg, "cbSecteurActivite")->count(), 8);
    QCOMPARE(controle<QComboBox>(dlg, "cbPratique")->currentText(), QStringLiteral("Ambulatoire"));
}

// Damaged terminology files: one message naming each, and the dialog opens with what was read.
void TestConfigDMP::listesIncompletes() {
    const auto ecrire = [this](const char* nom, const QByteArray& octets) {
        QFile f(dansProgramme(QLatin1String(nom)));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(octets);
    };
    // The last line is cut short without a line end, so it is dropped and only the first entry
    // remains.
    ecrire("ASIP-SANTE_healthcareFacilityTypeCode.jv",
           QByteArray("1.2.250.1.71.4.2.4;SA01;Etablissement public\r\n1.2.250.1.71.4.2.4;SA0"));
    // These bytes are not in an accepted encoding, so the whole practice list is rejected.
    ecrire("ASIP-SANTE_practiceSettingCode.jv", QByteArray("1\x00.\x00"
                                                           "2\x00;\x00",
                                                           8));
    QFile::remove(dansProgramme("ASIP-SANTE_X01.tab"));
    TFConfigDMP dlg(m_ctx->contexte());
    // One message lists each problem, separated by CRLF and in a fixed order.
    QCOMPARE(messages().textes(),
             QStringList{
                 "Les listes de codes du DMP sont incomplètes :\r\n"
                 "Le fichier de terminologie " +
                 dansProgramme("ASIP-SANTE_healthcareFacilityTypeCode.jv") +
                 " est tronqué : sa dernière ligne est incomplète et a été ignorée.\r\n"
                 "Le fichier de terminologie " +
                 dansProgramme("ASIP-SANTE_practiceSettingCode.jv") +
                 " n'est pas dans un encodage attendu (Windows-1252, UTF-8, ou UTF-16 avec marque "
                 "d'ordre des octets) : il n'a pas été lu.\r\n"
                 "Fichier de terminologie introuvable : " +
                 dansProgramme("ASIP-SANTE_X01.tab")});
    QCOMPARE(messages().messages.at(0).titre, QStringLiteral("Erreur"));
    QCOMPARE(libelles(controle<QComboBox>(dlg, "cbSecteurActivite")),
             QStringList{"Etablissement public"});
    // The practice list is empty because its file was rejected.
    QCOMPARE(controle<QComboBox>(dlg, "cbPratique")->count(), 0);
    // Saving then asks for the practice.
    controle<QComboBox>(dlg, "cbSecteurActivite")->setCurrentIndex(0);
    messages().vider();
    QTest::mouseClick(controle<QPushButton>(dlg, "BtSave"), Qt::LeftButton);
    QCOMPARE(messages().textes(), QStringList{"Veuillez indiquer la pratique du médecin"});
}

QTEST_MAIN(TestConfigDMP)
#include "tst_configdmp.moc"
