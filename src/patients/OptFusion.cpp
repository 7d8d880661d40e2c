/*
 * Builds the merge page: two boxes show the source and destination records with their
 * consultations, and a list previews what TCFusion would move or delete, table by table. Choosing
 * a record goes through Choisir, by default after a TfSelPatient dialog opened by
 * selectionnerPatient. Choisir stores the record, fills its box and rebuilds the preview once both
 * codes are set and differ, then marks the page modified. Valider asks ConfirmerFusion and only
 * then runs Fusionner, whose step callback highlights the matching preview row. The page closes
 * afterwards, whether the merge succeeded or failed.
 */
#include "patients/OptFusion.h"

#include "clinical/CConsultation.h"
#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "patients/CFusion.h"
#include "patients/SelPatient.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The fields are read-only: the page only shows the records, it never edits them.
QLineEdit* champ(QWidget* parent, const QString& nom) {
    auto* z = new QLineEdit(parent);
    z->setObjectName(nom);
    z->setReadOnly(true);
    return z;
}

// No root decoration, because the rows are flat with no children. Uniform heights keep long
// consultation lists fast to lay out.
QTreeWidget* liste(QWidget* parent, const QString& nom, const QStringList& titres) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(nom);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setHeaderLabels(titres);
    return l;
}

// A consultation's text on one line, its line breaks shown as " ¤ ".
QString libelleConsultation(const QString& donnees) {
    QString texte = TexteBrut(donnees);
    // Only "\r\n" pairs become " ¤ ", so each consultation fits on one row. A lone "\n" is left as
    // it is.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral(" \u00A4 "));
    return texte;
}
} // namespace

TfOptFusion::TfOptFusion(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte) {
    setObjectName(QStringLiteral("fOptFusion"));
    construire();
    // The default chooser is set after construire. Tests can replace selectionnerPatient before
    // any button is clicked, since the buttons reach it only through selectionner.
    selectionnerPatient = [this](TCPatientSmallItem& choisi) {
        return selectionParDialogue(choisi);
    };
}

QGroupBox* TfOptFusion::construireCadre(Cadre& cadre, const QString& titre,
                                        const QString& suffixe) {
    // Everything in the box is parented to it, so it is destroyed with the page.
    cadre.boite = new QGroupBox(titre, Contenu());
    cadre.boite->setObjectName(QStringLiteral("gb") + suffixe);
    cadre.bSelection = new QPushButton(QStringLiteral("Sélection Dossier"), cadre.boite);
    cadre.bSelection->setObjectName(QStringLiteral("bSelection") + suffixe);
    cadre.zNom = champ(cadre.boite, QStringLiteral("zNom") + suffixe);
    cadre.zPrenom = champ(cadre.boite, QStringLiteral("zPrenom") + suffixe);
    cadre.zNaissance = champ(cadre.boite, QStringLiteral("zNaissance") + suffixe);
    cadre.zNomNaissance = champ(cadre.boite, QStringLiteral("zNomNaissance") + suffixe);
    cadre.zAdresse = champ(cadre.boite, QStringLiteral("zAdresse") + suffixe);
    cadre.zCodePostal = champ(cadre.boite, QStringLiteral("zCodePostal") + suffixe);
    cadre.zVille = champ(cadre.boite, QStringLiteral("zVille") + suffixe);
    cadre.pCode = new QLabel(cadre.boite);
    cadre.pCode->setObjectName(QStringLiteral("pCode") + suffixe);
    cadre.pCode->setFrameShape(QFrame::StyledPanel);
    cadre.pCode->setMinimumWidth(70);
    cadre.lvConsultations = liste(cadre.boite, QStringLiteral("lvConsultations") + suffixe,
                                  {QStringLiteral("Date"), QStringLiteral("Libellé")});

    cadre.zNom->setMinimumWidth(120);
    cadre.zPrenom->setMinimumWidth(100);
    cadre.zNaissance->setMinimumWidth(80);
    cadre.zNomNaissance->setMinimumWidth(100);
    cadre.zAdresse->setMinimumWidth(120);
    cadre.zCodePostal->setMinimumWidth(55);
    cadre.zVille->setMinimumWidth(90);
    auto* grille = new QGridLayout;
    grille->addWidget(cadre.bSelection, 0, 0);
    grille->addWidget(cadre.zNom, 0, 1);
    grille->addWidget(cadre.zPrenom, 0, 2);
    grille->addWidget(new QLabel(QStringLiteral("Code :"), cadre.boite), 0, 3, Qt::AlignRight);
    grille->addWidget(cadre.pCode, 0, 4);
    grille->addWidget(new QLabel(QStringLiteral("Né(e) le : "), cadre.boite), 1, 0);
    grille->addWidget(cadre.zNaissance, 1, 1);
    grille->addWidget(new QLabel(QStringLiteral("Nom de Naissance : "), cadre.boite), 1, 2,
                      Qt::AlignRight);
    grille->addWidget(cadre.zNomNaissance, 1, 3, 1, 2);
    grille->addWidget(new QLabel(QStringLiteral("Adresse : "), cadre.boite), 2, 0);
    grille->addWidget(cadre.zAdresse, 2, 1);
    grille->addWidget(cadre.zCodePostal, 2, 2);
    grille->addWidget(cadre.zVille, 2, 3, 1, 2);
    grille->setColumnStretch(1, 2);
    grille->setColumnStretch(2, 1);
    grille->setColumnStretch(3, 1);
    auto* tout = new QVBoxLayout(cadre.boite);
    tout->addLayout(grille);
    tout->addWidget(cadre.lvConsultations, 1);
    cadre.lvConsultations->setMinimumHeight(60);
    cadre.lvConsultations->setMaximumHeight(110);
    cadre.lvConsultations->header()->resizeSection(0, 90);
    // The lambda compares the Cadre's address with source's to tell which button was clicked. This
    // works because cadre is always the member source or destination, which lives as long as the
    // page.
    connect(cadre.bSelection, &QPushButton::clicked, this,
            [this, &cadre] { selectionner(&cadre == &source); });
    return cadre.boite;
}

void TfOptFusion::construire() {
    auto* tout = new QVBoxLayout(Contenu());
    auto* entete =
        new QLabel(QStringLiteral("Le Dossier sélectionné dans le cadre du haut sera "
                                  "intégéré au dossier sélectionné dans le cadre du bas."),
                   Contenu());
    entete->setWordWrap(true);
    tout->addWidget(entete);
    tout->addWidget(construireCadre(source,
                                    QStringLiteral(" Dossier source destiné a être supprimé "),
                                    QStringLiteral("Source")));
    tout->addWidget(construireCadre(
        destination,
        QStringLiteral(" Dossier destination qui contiendra la fusion des deux dossiers "),
        QStringLiteral("Destination")));
    // The preview stays empty until Choisir has two different records. montrerEtape later looks up
    // steps by the text of column 0.
    lvApercu = liste(Contenu(), QStringLiteral("lvApercu"),
                     {QStringLiteral("Etape"), QStringLiteral("Table"),
                      QStringLiteral("Lignes déplacées"), QStringLiteral("Lignes supprimées")});
    lvApercu->header()->resizeSection(0, 250);
    lvApercu->header()->resizeSection(1, 190);
    lvApercu->header()->resizeSection(2, 110);
    tout->addWidget(lvApercu, 1);
    auto* pied =
        new QLabel(QStringLiteral("<b>Attention : </b>Les restrictions d'accès ne sont pas "
                                  "copiées<br>Les références externes sont fusionnées "
                                  "(vérifiez-les)"),
                   Contenu());
    tout->addWidget(pied);
    // The apply button is the only way to merge. Fermer is hidden, and bExCloseClick closes
    // without merging.
    bExAppliquer->setText(QStringLiteral("&Fusionner"));
    bExClose->hide();
}

bool TfOptFusion::selectionParDialogue(TCPatientSmallItem& choisi) {
    TfSelPatient dialogue(m_contexte.Connexion(), this);
    dialogue.exec();
    const TCPatientSmallItem* p = dialogue.Selection();
    // Resultat 1 is the accepted dialog. An accepted dialog with no selection also returns false,
    // and choisi is left untouched.
    if (dialogue.Resultat() != 1 || !p)
        return false;
    choisi = *p;
    return true;
}

void TfOptFusion::selectionner(bool enSource) {
    TCPatientSmallItem choisi;
    // With no chooser set, clicking a Sélection button does nothing.
    if (selectionnerPatient && selectionnerPatient(choisi))
        Choisir(choisi, enSource);
}

void TfOptFusion::afficher(Cadre& cadre, const TCPatientSmallItem& patient) {
    cadre.zNom->setText(patient.nom);
    cadre.zPrenom->setText(patient.prenom);
    cadre.zNaissance->setText(patient.date_naissance.toString(QStringLiteral("dd/MM/yyyy")));
    cadre.zNomNaissance->setText(patient.nom_naissance);
    cadre.zAdresse->setText(patient.adresse);
    cadre.zCodePostal->setText(patient.code_postal);
    cadre.zVille->setText(patient.ville);
    cadre.pCode->setText(QString::number(patient.code_patient));
    // The previous patient's consultations are cleared before the new ones are loaded.
    cadre.lvConsultations->clear();
    TCConsultations consultations(m_contexte.Connexion());
    consultations.Charger(patient.code_patient, true);
    for (int i = 0; i < consultations.Count(); ++i) {
        const TCConsultation& c = consultations.Items(i);
        auto* ligne = new QTreeWidgetItem(cadre.lvConsultations);
        ligne->setText(0, c.date_creation.toString(QStringLiteral("dd/MM/yyyy")));
        ligne->setText(1, libelleConsultation(c.donnees));
    }
}

void TfOptFusion::Choisir(const TCPatientSmallItem& patient, bool enSource) {
    (enSource ? m_source : m_destination) = patient;
    afficher(enSource ? source : destination, patient);
    // The preview is cleared first, so a new choice never leaves counts for the old pair.
    lvApercu->clear();
    // A code of 0 is taken as no record chosen yet, and the preview then stays empty.
    if (m_source.code_patient == 0 || m_destination.code_patient == 0)
        return;
    // The same record in both boxes clears the modified flag, so Valider will not merge. Both
    // boxes keep showing the record.
    if (m_source.code_patient == m_destination.code_patient) {
        MessageApp(this,
                   QStringLiteral("La source est la destination sont identique.\r\nFusion "
                                  "impossible !"),
                   TitreApp, MsgFlag::Ok);
        SetModifie(false);
        return;
    }
    afficherApercu();
    SetModifie(true);
}

void TfOptFusion::afficherApercu() {
    // A failed preview becomes a single row spanning all columns in place of the counts, instead
    // of a message box.
    try {
        TCFusion fusion(m_contexte.Connexion());
        for (const TCompteFusion& c :
             fusion.Apercu(m_source.code_patient, m_destination.code_patient)) {
            auto* ligne = new QTreeWidgetItem(lvApercu);
            ligne->setText(0, c.etape);
            ligne->setText(1, c.table);
            ligne->setText(2, QString::number(c.deplacees));
            ligne->setText(3, QString::number(c.supprimees));
            ligne->setTextAlignment(2, Qt::AlignRight);
            ligne->setTextAlignment(3, Qt::AlignRight);
        }
    } catch (const EErreur& e) {
        auto* ligne = new QTreeWidgetItem(lvApercu);
        ligne->setText(0, e.message());
        ligne->setFirstColumnSpanned(true);
    }
}

// The preview's first row of the step becomes the current one: on a large record the user sees
// how far the merge has gone.
void TfOptFusion::montrerEtape(const QString& etape) {
    // The first row whose step text matches becomes current. A step that is not in the preview
    // leaves the current row as it was.
    for (int i = 0; i < lvApercu->topLevelItemCount(); ++i) {
        QTreeWidgetItem* ligne = lvApercu->topLevelItem(i);
        if (ligne->text(0) != etape)
            continue;
        lvApercu->setCurrentItem(ligne);
        lvApercu->scrollToItem(ligne);
        // repaint draws at once instead of scheduling an update, because the merge holds the event
        // loop until TCFusion::Fusionner returns.
        lvApercu->repaint();
        return;
    }
}

void TfOptFusion::Valider() {
    // Modifie is only true after Choisir has two different records, so Valider does nothing
    // otherwise and never merges without the confirmation.
    if (Modifie() && ConfirmerFusion())
        Fusionner();
}

// One click deletes the source record for good: the user confirms, with both records named.
bool TfOptFusion::ConfirmerFusion() {
    const auto dossier = [](const TCPatientSmallItem& p) -> QString {
        return QStringLiteral("« ") + p.nom + QLatin1Char(' ') + p.prenom +
               QStringLiteral(" » (code ") + QString::number(p.code_patient) + QLatin1Char(')');
    };
    const QString question = QStringLiteral("Le dossier ") + dossier(m_source) +
                             QStringLiteral(" sera intégré au dossier ") + dossier(m_destination) +
                             QStringLiteral(", puis supprimé.\r\nUne fusion ne peut pas être "
                                            "annulée.\r\nFusionner les deux dossiers ?");
    // Any answer other than Oui, including closing the message, returns false and cancels the
    // merge.
    const int flags = MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question;
    return MessageApp(this, question, TitreApp, flags) == MsgResultat::Oui;
}

void TfOptFusion::Fusionner() {
    // The button is disabled before the merge starts, so a second click cannot start another one
    // while it runs.
    bExAppliquer->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString lieu = QStringLiteral("TfOptFusion.Fusionner");
    try {
        TCFusion fusion(m_contexte.Connexion());
        fusion.Fusionner(m_source.code_patient, m_destination.code_patient,
                         [this](const QString& etape) { montrerEtape(etape); });
        // The wait cursor is restored on both paths, before the message box is shown.
        QApplication::restoreOverrideCursor();
        MessageApp(this, QStringLiteral("La fusion s'est bien déroulée !"), TitreApp, MsgFlag::Ok);
    } catch (const EErreurFusion& e) {
        QApplication::restoreOverrideCursor();
        ErreurApp(this, TexteErreurFusion(e.etape(), e.message()), lieu);
    }
    // Clearing the flag on success and failure alike means a second Valider cannot run the merge
    // again before the page closes.
    SetModifie(false);
    // The page closes once the handler that ran the merge has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}
