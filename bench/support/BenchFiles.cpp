/*
 * Lists the files ending in .fbx directly in KELVORY_DATA_DIR as full paths, sorted; an unopenable
 * directory gives an empty list.
 */
#include "BenchFiles.h"

#include <dirent.h>

#include <algorithm>

std::vector<std::string> BenchFiles::defaultFiles() {
	std::vector<std::string> out;
	if (DIR* d = opendir(KELVORY_DATA_DIR)) {
		while (dirent* e = readdir(d)) {
			const std::string n = e->d_name;
			if (n.size() > 4 && n.compare(n.size() - 4, 4, ".fbx") == 0)
				out.push_back(std::string(KELVORY_DATA_DIR) + "/" + n);
		}
		closedir(d);
	}
	std::sort(out.begin(), out.end());
	return out;
}
