/*
 * Lets the station choose its word processor, and optionally a different one for letter templates
 * and another for prescriptions. Each choice is a name from a fixed list plus a program path. The
 * constructor builds three identical groups through groupe and binds every control to a field of
 * TCTraitementTexte, and the two check boxes enable or disable the optional groups. The search
 * buttons ask the system for the program associated with the chosen processor's extension. Valider
 * checks the general choice, writes the bindings and saves.
 */
#include "letters/OptTraitementTexte.h"

#include "core/Erreur.h"
#include "core/Messages.h"
#include "platform/Plateforme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfOptTraitementTexte::TfOptTraitementTexte(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCTraitementTexte>(contexte, proprietaire) {
    auto* pile = new QVBoxLayout(Contenu());
    pile->addWidget(
        groupe(QStringLiteral("Traitement de texte général"), cbWPNom, zWPChemin, 0, QString()));
    chkTraitementTexteModele = new QCheckBox(
        QStringLiteral("Utiliser un traitement de texte différent pour la modification de "
                       "odèles de courriers"),
        Contenu());
    chkTraitementTexteModele->setObjectName(QStringLiteral("chkTraitementTexteModele"));
    pile->addWidget(chkTraitementTexteModele);
    gbModele = groupe(QStringLiteral("Modèles de courriers"), cbWPModeleNom, zWPModeleChemin, 1,
                      QStringLiteral("Modele"));
    pile->addWidget(gbModele);
    chkTraitementTexteOrdo = new QCheckBox(
        QStringLiteral("Utiliser un traitement de texte différent pour les Ordonnances "),
        Contenu());
    chkTraitementTexteOrdo->setObjectName(QStringLiteral("chkTraitementTexteOrdo"));
    pile->addWidget(chkTraitementTexteOrdo);
    gbOrdo = groupe(QStringLiteral("Ordonnances"), cbWPOrdoNom, zWPOrdoChemin, 2,
                    QStringLiteral("Ordo"));
    pile->addWidget(gbOrdo);
    pile->addStretch();

    Lier(cbWPNom, &TCTraitementTexte::nom);
    Lier(zWPChemin, &TCTraitementTexte::chemin);
    // The casts pick the check-box overload of Lier for the two check boxes.
    Lier(static_cast<QAbstractButton*>(chkTraitementTexteModele), &TCTraitementTexte::autreModele);
    Lier(cbWPModeleNom, &TCTraitementTexte::modeleNom);
    Lier(zWPModeleChemin, &TCTraitementTexte::modeleChemin);
    Lier(static_cast<QAbstractButton*>(chkTraitementTexteOrdo), &TCTraitementTexte::autreOrdo);
    Lier(cbWPOrdoNom, &TCTraitementTexte::ordoNom);
    Lier(zWPOrdoChemin, &TCTraitementTexte::ordoChemin);
    // Toggling a check box enables or disables its group at once. Afficher does the same after the
    // bound values are shown.
    connect(chkTraitementTexteModele, &QCheckBox::toggled, this, [this] { majGroupes(); });
    connect(chkTraitementTexteOrdo, &QCheckBox::toggled, this, [this] { majGroupes(); });
}

QGroupBox* TfOptTraitementTexte::groupe(const QString& titre, QComboBox*& liste, QLineEdit*& chemin,
                                        int tag, const QString& suffixe) {
    auto* g = new QGroupBox(titre, Contenu());
    auto* grille = new QGridLayout(g);
    // liste and chemin are references to the caller's member pointers, so the members are set
    // here, before the lambda below captures chemin.
    liste = new QComboBox(g);
    liste->setObjectName(QStringLiteral("cbWP") + suffixe + QStringLiteral("Nom"));
    // Each entry carries its index in Noms() as data. No entry is selected until a bound value is
    // shown.
    for (int i = 0; i < TCTraitementTexte::Noms().size(); ++i)
        liste->addItem(TCTraitementTexte::Noms().at(i), i);
    liste->setCurrentIndex(-1);
    chemin = new QLineEdit(g);
    chemin->setObjectName(QStringLiteral("zWP") + suffixe + QStringLiteral("Chemin"));
    auto* chercher = new QToolButton(g);
    chercher->setObjectName(QStringLiteral("bFindExec") + suffixe);
    chercher->setText(QStringLiteral("Rechercher"));
    chercher->setToolTip(
        QStringLiteral("recherche automatiquement votre programme de traitement de texte"));
    chercher->setProperty("tag", tag);
    auto* choisir = new QToolButton(g);
    choisir->setObjectName(QStringLiteral("bSelect") + suffixe + QStringLiteral("Path"));
    choisir->setText(QStringLiteral("..."));
    choisir->setToolTip(QStringLiteral("Vous permet de sélectionner un programme"));
    grille->addWidget(new QLabel(QStringLiteral("Traitement de texte : "), g), 0, 0);
    grille->addWidget(liste, 0, 1, 1, 3);
    grille->addWidget(new QLabel(QStringLiteral("Emplacement du programme : "), g), 1, 0);
    grille->addWidget(chemin, 1, 1);
    grille->addWidget(chercher, 1, 2);
    grille->addWidget(choisir, 1, 3);
    grille->setColumnStretch(1, 1);
    connect(chercher, &QToolButton::clicked, this, [this, tag] { bFindExecClick(tag); });
    connect(choisir, &QToolButton::clicked, this, [this, chemin] { bSelectPathClick(chemin); });
    return g;
}

std::unique_ptr<TCTraitementTexte> TfOptTraitementTexte::CreerDonnees() {
    return std::make_unique<TCTraitementTexte>(Contexte().LocaleOption());
}

void TfOptTraitementTexte::Afficher() {
    majGroupes();
}

void TfOptTraitementTexte::majGroupes() {
    gbModele->setEnabled(chkTraitementTexteModele->isChecked());
    gbOrdo->setEnabled(chkTraitementTexteOrdo->isChecked());
}

void TfOptTraitementTexte::bFindExecClick(int tag) {
    // Tag 1 picks the templates group, 2 the prescriptions group, and any other value the general
    // one.
    QComboBox* liste = tag == 1 ? cbWPModeleNom : tag == 2 ? cbWPOrdoNom : cbWPNom;
    QLineEdit* chemin = tag == 1 ? zWPModeleChemin : tag == 2 ? zWPOrdoChemin : zWPChemin;
    const QString extension = TCTraitementTexte::Extension(liste->currentIndex());
    // The system is asked about a real (empty) file of that extension.
    QString temporaire = Plateforme::shell().dossierTemporaire();
    // The test file is named ~testfe~ with the selected processor's extension, inside the system's
    // temporary folder.
    temporaire = QDir(temporaire).filePath(QStringLiteral("~testfe~.") + extension);
    QFile essai(temporaire);
    const bool cree = essai.open(QIODevice::WriteOnly);
    essai.close();
    // The association is asked while the test file exists. The file is removed afterwards only
    // when the open above succeeded.
    const QString programme = Plateforme::shell().executableAssocie(extension);
    if (cree)
        QFile::remove(temporaire);
    // The answer is written as it comes, empty included, and the page is marked modified.
    chemin->setText(programme);
    SetModifie(true);
}

void TfOptTraitementTexte::bSelectPathClick(QLineEdit* chemin) {
    // The dialog starts from the current path, trimmed. Cancelling returns an empty name and
    // leaves the field and the flag as they were.
    const QString fichier = QFileDialog::getOpenFileName(
        this, QStringLiteral("Sélectionner le programme correspondant au traitement de texte"),
        chemin->text().trimmed(), QStringLiteral("Fichier exécutable (*.exe);;Tous (*)"));
    if (fichier.isEmpty())
        return;
    chemin->setText(fichier);
    SetModifie(true);
}

void TfOptTraitementTexte::Valider() {
    // The general word processor is required. Without one, validation fails before anything is
    // written.
    if (cbWPNom->currentIndex() < 0) {
        MessageApp(this, QStringLiteral("Vous devez sélectionner un traitement de texte."),
                   TitreApp, MsgFlag::Ok);
        EchecValider();
        return;
    }
    // Station options only: the registry, no unit of work on the database.
    Liaisons().ecrire();
    try {
        // The save runs after the bindings have copied the controls into the data. An exception is
        // reported with the current error message, validation fails and the page stays marked
        // modified.
        Donnees().Sauver(false);
    } catch (const std::exception&) {
        ErreurApp(this,
                  QStringLiteral("Erreur lors de l'enregistrement des paramètres.\r\nDétails : ") +
                      MessageErreurCourante(),
                  QStringLiteral("TfOptTraitementTexte.Valider"));
        EchecValider();
        return;
    }
    // Only a successful save clears the modified flag.
    SetModifie(false);
}
