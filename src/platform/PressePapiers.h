#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

// The clipboard; tests install a recording one.
class PressePapiers {
public:
    virtual ~PressePapiers() = default;
    virtual void copier(const QString& texte) = 0;
    virtual QString texte() const = 0;
    // Local files copied (in the file manager), as absolute paths; empty when none.
    virtual QStringList urlsFichiers() const = 0;
    // The image copied (a screenshot, an image from a page); null when none.
    virtual QImage image() const = 0;

    static PressePapiers& courant();
    static void installer(std::unique_ptr<PressePapiers> pressePapiers);
};

class PressePapiersSysteme : public PressePapiers {
public:
    void copier(const QString& texte) override;
    QString texte() const override;
    QStringList urlsFichiers() const override;
    QImage image() const override;
};

class PressePapiersMemoire : public PressePapiers {
public:
    void copier(const QString& texte) override {
        m_texte = texte;
        m_fichiers.clear();
        m_image = QImage();
    }
    QString texte() const override { return m_texte; }
    QStringList urlsFichiers() const override { return m_fichiers; }
    QImage image() const override { return m_image; }

    // What a test puts on the clipboard.
    void definirFichiers(const QStringList& fichiers) { m_fichiers = fichiers; }
    void definirImage(const QImage& image) { m_image = image; }

private:
    QString m_texte;
    QStringList m_fichiers;
    QImage m_image;
};
