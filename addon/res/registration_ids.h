// Resource ids of the module's registration scripts (type "REGISTRY"), one per registered
// class.
#pragma once

#define IDR_ATLQUORINPANELINFO 4001
#define IDR_BHOIEINSTANCE 4003
#define IDR_SCRIPTLOGGER 4019
