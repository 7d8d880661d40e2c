// French everywhere: Qt's own dialogs and menus once the start-up has installed Qt's French
// translations, and the module that the error window names for every page.

#include "app/Navigation.h"
#include "app/TraductionsQt.h"
#include "core/Messages.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "ui/OptGenericForm.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The texts of a menu's actions, without their shortcuts; separators as "-".
QStringList textesMenu(const QMenu& menu) {
    QStringList textes;
    for (const QAction* a : menu.actions())
        textes << (a->isSeparator() ? QStringLiteral("-")
                                    : a->text().section(QLatin1Char('\t'), 0, 0));
    return textes;
}

QStringList textesBoutons(const QWidget& w) {
    QStringList textes;
    // Collects every descendant button and sorts them, so the expected list does not depend on
    // creation order.
    for (const QPushButton* b : w.findChildren<QPushButton*>())
        textes << b->text();
    textes.sort();
    return textes;
}

QStringList textesEtiquettes(const QWidget& w) {
    QStringList textes;
    // Labels whose text is blank are skipped.
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().trimmed().isEmpty())
            textes << l->text();
    textes.sort();
    return textes;
}
} // namespace

class TestFrancais : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In this order: without the file first, then the real installation.
    void sansFichier();
    void menuContextuel();
    void dialogueCouleur();
    void dialoguePolice();
    void dialogueFichier();
    void modulesDesPages();
};

// A station without Qt's translations starts all the same, in Qt's English.
void TestFrancais::sansFichier() {
    // An empty folder has no translation file, so installation fails and the standard menu stays
    // in English.
    QTemporaryDir vide;
    QVERIFY(!InstallerTraductionsQt(vide.path()));
    QLineEdit champ;
    std::unique_ptr<QMenu> menu(champ.createStandardContextMenu());
    QCOMPARE(textesMenu(*menu).value(0), QStringLiteral("&Undo"));
    // The start-up's own call, on this system's translations.
    QVERIFY(InstallerTraductionsQt());
}

void TestFrancais::menuContextuel() {
    QLineEdit champ(QStringLiteral("texte"));
    // Relies on sansFichier having run first, since that is where the real translations are
    // installed.
    std::unique_ptr<QMenu> menu(champ.createStandardContextMenu());
    QCOMPARE(textesMenu(*menu), (QStringList{"&Annuler", "&Rétablir", "-", "Co&uper", "Cop&ier",
                                             "Co&ller", "Supprimer", "-", "Tout sélectionner"}));
}

void TestFrancais::dialogueCouleur() {
    QColorDialog d;
    // Without this option no Qt widgets would exist for the helpers to inspect.
    d.setOption(QColorDialog::DontUseNativeDialog);
    QCOMPARE(d.windowTitle(), QStringLiteral("Sélectionner une couleur"));
    QCOMPARE(textesBoutons(d),
             (QStringList{"&Ajouter aux couleurs personnalisées",
                          "&Sélectionner une couleur à l'écran", "Annuler", "OK"}));
    QCOMPARE(textesEtiquettes(d),
             (QStringList{"&Couleurs personnalisées", "&HTML :", "&Rouge :", "&Sat :", "&Teinte :",
                          "&Val :", "&Vert :", "Ble&u :", "Canal a&lpha :", "Couleurs de &base"}));
}

void TestFrancais::dialoguePolice() {
    QFontDialog d;
    d.setOption(QFontDialog::DontUseNativeDialog);
    QCOMPARE(d.windowTitle(), QStringLiteral("Choisir une police"));
    // Creates the captures folder, then saves a picture of the dialog. Whether the save succeeds
    // is not checked.
    QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES));
    d.grab().save(QStringLiteral(TAVADMIN_CAPTURES "/dialogue-police.png"));
    QCOMPARE(textesBoutons(d), (QStringList{"Annuler", "OK"}));
    QCOMPARE(textesEtiquettes(d),
             (QStringList{"&Police", "&Système d'écriture", "&Taille", "St&yle de police"}));
}

void TestFrancais::dialogueFichier() {
    QFileDialog d;
    d.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(textesBoutons(d), (QStringList{"&Ouvrir", "Annuler"}));
    QCOMPARE(textesEtiquettes(d),
             (QStringList{"&Nom de fichier :", "Fichiers de type :", "Voir dans :"}));
}

// Every page of the navigation table is named in the error window by its component name.
void TestFrancais::modulesDesPages() {
    TDoublesPlateforme doubles;
    std::unique_ptr<TContexteTest> ctx =
        TContexteTest::surNouvelleBase(QStringLiteral("firebird-embarque"));
    // Needs a new embedded base, the demo practice loaded and a session opened, so each page's
    // factory has data to work on.
    QVERIFY(ctx && ChargerCabinetDemo(ctx->contexte().Connexion()) &&
            OuvrirSessionDemo(ctx->contexte()));
    int pages = 0;
    for (const TEntreeNavigation& e : TableNavigation()) {
        // Entries without a factory have no page to build and are skipped.
        if (!e.fabrique)
            continue;
        std::unique_ptr<TfOptGenericForm> page(e.fabrique(ctx->contexte(), nullptr));
        // The expected module drops the class's first character, so "TfOptFusion" is named
        // "<fOptFusion>".
        QCOMPARE(TexteErreurApp(page.get(), QStringLiteral("x"), QStringLiteral("L")),
                 QStringLiteral("Une erreur est survenue dans le module <") + e.classe.mid(1) +
                     QStringLiteral("> à l'emplacement <L>\r\nx"));
        ++pages;
    }
    // Fails if every entry was skipped, so the loop cannot pass while checking nothing.
    QVERIFY(pages > 0);
}

QTEST_MAIN(TestFrancais)
#include "tst_francais.moc"
