#pragma once
// The electronic signature as the project sees it. The signature providers
// of the program implement it and install one signer; without a signer
// nothing can be signed and nothing verifies.

#include <QString>

#include "cad/foundation/VRTypes.h"

/// The answer of a signing: the signature, or the error text (a cancelled PIN
/// entry gives neither).
struct TSignResult {
  QString Signature;
  QString Error;
};

/// Signs texts and verifies signatures.
class ISigner {
public:
  virtual ~ISigner() = default;
  /// Signs Data with the chosen certificate, which must belong to RequiredHolder.
  virtual TSignResult Sign(const QString& Data, const QString& CertificateChoice, const QString& RequiredHolder) = 0;
  /// True when Signature signs Data; SignerLines gets the signer's lines (0 name,
  /// 1 certificate number, 3 description, 4 serial, 5 institution, 6 last date).
  virtual bool VerifySignature(const QString& Data, const QString& Signature, TStringArray& SignerLines) = 0;

  /// The installed signer; nullptr when none.
  static ISigner* Current();
  /// Installs Signer (not owned; nullptr: none).
  static void Install(ISigner* Signer);
};
