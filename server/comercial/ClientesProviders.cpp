// The providers of the persons register, the sales contacts, the products and the price lists.

#include "ClientesArea.h"

#include "server/Providers.h"

void registerClientesProviders(TProviderRegistry &)
{
}
