#pragma once

#include "letters/CCourrier.h"
#include "ui/OptPage.h"

#include <QWidget>

class QFrame;
class QSpinBox;
class QTextDocument;

// HTML of an RTF sample for Qt's rich text: its runs with their text, font, size, weight,
// slant, underline and colour.
QString HtmlDepuisRtf(const QString& rtf);

// The preview of the five heading styles, one under the other, on a sky-blue ground.
class TPaintPreview : public QWidget {
    Q_OBJECT
public:
    explicit TPaintPreview(QWidget* parent = nullptr);
    void Definir(const QStringList& rtf);
    // The rich-text document shown for level index i (0 to 4).
    const QTextDocument* Document(int i) const;

protected:
    void paintEvent(QPaintEvent* evenement) override;

private:
    QList<QTextDocument*> m_documents;
};

// "Police Plan": the user's heading styles of levels 1 to 5 and the colours of four kinds of
// entries.
class TfOptPolicePlan : public TfOptPage<TCPolicePlan> {
    Q_OBJECT
public:
    TfOptPolicePlan(TContexte& contexte, QWidget* proprietaire);

    TPaintPreview* PaintPreview;
    QSpinBox* seTaille[TCPolicePlan::NombreNiveaux + 1] = {};
    QFrame* pnCouleur[TCPolicePlan::NombreCouleurs] = {};

    // "Changer Format": the font dialog on level n.
    void tbItemNiveau1Click(int niveau);
    // The font chosen for a level (what the dialog gives back).
    void AppliquerPolice(int niveau, const QFont& police);
    // The "..." colour buttons, tags 0 to 3.
    void bCoulConsultClick(int tag);
    void DefinirCouleur(int tag, int couleur);
    int Couleur(int tag) const;

protected:
    std::unique_ptr<TCPolicePlan> CreerDonnees() override;
    void Afficher() override;
    void Recueillir() override;

private:
    void majApercu();
    int m_couleurs[TCPolicePlan::NombreCouleurs] = {};
};
