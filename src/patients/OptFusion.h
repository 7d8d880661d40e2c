#pragma once

#include "patients/CPatient.h"
#include "ui/OptGenericForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TContexte;

// "Fusion de Dossiers": a source record, to be deleted, merged into a destination record.
class TfOptFusion : public TfOptGenericForm {
    Q_OBJECT
public:
    TfOptFusion(TContexte& contexte, QWidget* proprietaire = nullptr);

    // The controls of one record's box.
    struct Cadre {
        QGroupBox* boite = nullptr;
        QPushButton* bSelection = nullptr;
        QLineEdit *zNom = nullptr, *zPrenom = nullptr, *zNaissance = nullptr,
                  *zNomNaissance = nullptr, *zAdresse = nullptr, *zCodePostal = nullptr,
                  *zVille = nullptr;
        QLabel* pCode = nullptr;
        QTreeWidget* lvConsultations = nullptr;
    };
    Cadre source, destination;
    // What the merge will do, table by table; while it runs, the step in progress is current.
    QTreeWidget* lvApercu;

    const TCPatientSmallItem& Source() const { return m_source; }
    const TCPatientSmallItem& Destination() const { return m_destination; }
    // Puts a patient in a box as the selection dialog does (the page's tests and handlers).
    void Choisir(const TCPatientSmallItem& patient, bool enSource);

    void Valider() override;
    // Leaving the page never merges: the merge runs only from "&Fusionner", so leaving asks
    // nothing and the two records stay as they are.
    void ConfirmerModifications() override {}
    // Asks before the merge, which cannot be undone; true on "Oui".
    bool ConfirmerFusion();
    // Runs the merge of the two chosen records, then the page closes.
    void Fusionner();

    // The dialog that the "Sélection Dossier" buttons open; tests replace it.
    std::function<bool(TCPatientSmallItem& choisi)> selectionnerPatient;

protected:
    // "&Fermer" is hidden; should it be pressed all the same, the page closes without merging.
    void bExCloseClick() override { close(); }

private:
    void construire();
    QGroupBox* construireCadre(Cadre& cadre, const QString& titre, const QString& suffixe);
    void selectionner(bool enSource);
    void afficher(Cadre& cadre, const TCPatientSmallItem& patient);
    void afficherApercu();
    void montrerEtape(const QString& etape);
    bool selectionParDialogue(TCPatientSmallItem& choisi);

    TContexte& m_contexte;
    TCPatientSmallItem m_source;
    TCPatientSmallItem m_destination;
};
