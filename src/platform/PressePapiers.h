#pragma once

#include <QString>

#include <memory>

// The clipboard; tests install a recording one.
class PressePapiers {
public:
    virtual ~PressePapiers() = default;
    virtual void copier(const QString& texte) = 0;
    virtual QString texte() const = 0;

    static PressePapiers& courant();
    static void installer(std::unique_ptr<PressePapiers> pressePapiers);
};

class PressePapiersSysteme : public PressePapiers {
public:
    void copier(const QString& texte) override;
    QString texte() const override;
};

class PressePapiersMemoire : public PressePapiers {
public:
    void copier(const QString& texte) override { m_texte = texte; }
    QString texte() const override { return m_texte; }

private:
    QString m_texte;
};
