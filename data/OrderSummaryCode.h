#pragma once

// The codes of the order summary: the printable attributes of an order that the grid's hint,
// the documents' macros, the order properties and the repair operations read. Here, in the
// data layer, so the documents can name them without linking the register.

namespace korvel {

struct OrderSummaryCode
{
    enum Code
    {
        OrderNumber = 0,
        IntakeDate = 1,
        MasterShort = 2,
        MasterFull = 3,
        MasterPhone = 4,
        Notes = 5,
        TypeName = 6,
        TypeKey = 7,
        FirmName = 8,
        Model = 9,
        SerialNumber = 10,
        DeviceName = 11,
        StatedFault = 12,
        Completeness = 13,
        StatusWord = 14,
        FirmCategoryKey = 15,
        ClientName = 16,
        ClientAddress = 17,
        ClientHomePhone = 18,
        ClientWorkPhone = 19,
        ClientPriority = 20,
        ReceiptNumber = 21,
        RepairPrice = 22,
        WorkDone = 23,
        RepairDate = 24,
        FullPrice = 25,
        IssueDate = 26,
        WarrantyLength = 27,
        WarrantyEnd = 28,
        PartsTotal = 29,
        PartsCount = 30,
        WorkshopName = 31,
        WorkshopAddress = 32,
        WorkshopPhone = 33,
        WorkshopFax = 34,
        WorkshopEMail = 35,
        Director = 36,
        ChiefAccountant = 37,
        FirstIntakeYear = 38,
        LastIntakeYear = 39,
    };
};

} // namespace korvel
