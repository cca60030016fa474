#pragma once
#include <QString>
#include <stdexcept>

/// The product's exception: carries a user-readable Turkish message, shown by
/// the one application-wide handler.
class OXException : public std::runtime_error {
public:
  explicit OXException(const QString& message)
      : std::runtime_error(message.toStdString()), Message(message)
  {
  }
  const QString& message() const { return Message; }

private:
  QString Message;
};
