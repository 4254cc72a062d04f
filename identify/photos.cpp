/*
 * Reads every photo of one taxon in one group with a single statement on the caller's query. It
 * collects the first column's bytes row by row until the end of the data, then closes the query
 * before returning.
 */
#include "identify/photos.h"

#include "db/sqlhelpers.h"

namespace identify {

std::vector<QByteArray> loadTaxonPhotos(fb::Query &query, int groupId, int taxonId)
{
    sql::OpenQuery(query, QStringLiteral("select PHOTO_PHOTO,PHOTO_id from PHOTOS where PHOTO_TAXGRP_ID=") +
                              QString::number(groupId) + QStringLiteral(" and PHOTO_TAXNAME_ID=") +
                              QString::number(taxonId) + QStringLiteral(" order by photo_id;"));
    std::vector<QByteArray> photos;
    while (!query.eof()) {
        photos.push_back(query.field(0).asBytes());
        query.next();
    }
    query.close();
    return photos;
}

} // namespace identify
