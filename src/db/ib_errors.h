// The errors of the database layer.
//
// EIBClientError is raised by the layer's own checks, with fixed English
// messages ("Empty SQL Statement"). EIBInterBaseError carries a failure that
// the client library reported: its message is built from the library's texts
// for the status vector (see client_library.h, CheckStatus). SQL code -551
// (no permission) is raised as EIBInterBaseRoleError.
#ifndef QELT_DB_IB_ERRORS_H_
#define QELT_DB_IB_ERRORS_H_

#include <string>

#include "base/errors.h"

class EIBClientError : public Error {
 public:
  explicit EIBClientError(std::string message) : Error("EIBClientError", std::move(message)) {}
};

class EIBInterBaseError : public Error {
 public:
  explicit EIBInterBaseError(std::string message)
      : EIBInterBaseError("EIBInterBaseError", std::move(message)) {}

 protected:
  EIBInterBaseError(const char* kind, std::string message) : Error(kind, std::move(message)) {}
};

class EIBInterBaseRoleError : public EIBInterBaseError {
 public:
  explicit EIBInterBaseRoleError(std::string message)
      : EIBInterBaseError("EIBInterBaseRoleError", std::move(message)) {}
};

#endif  // QELT_DB_IB_ERRORS_H_
